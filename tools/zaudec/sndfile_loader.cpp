// libsndfile, loaded on the first output rather than at start-up: zaudec does not link it, and
// defines here the functions of it that zaudec calls, each passing the call on to the library.
// So --help, --info and --list-streams never load it nor the codec libraries it pulls in.
#include <sndfile.h>

#include "lazy_library.h"

namespace {

const zaudec::LazyLibrary& libsndfile() {
    static const zaudec::LazyLibrary library(ZAUDEC_SNDFILE_SONAME);
    return library;
}

}  // namespace

extern "C" {

// Opening is the first call: without the library it fails, and sf_strerror(nullptr) says why.
SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int close_desc) {
    auto* open = libsndfile().function<decltype(sf_open_fd)>("sf_open_fd");
    return open ? open(fd, mode, info, close_desc) : nullptr;
}

const char* sf_strerror(SNDFILE* file) {
    auto* strerror = libsndfile().function<decltype(sf_strerror)>("sf_strerror");
    if (!strerror) return libsndfile().loaded() ? "libsndfile lacks sf_strerror" : libsndfile().failure().c_str();
    return strerror(file);
}

// The others are called only with a file that sf_open_fd opened, so the library is there.
sf_count_t sf_writef_short(SNDFILE* file, const short* samples, sf_count_t frames) {
    return libsndfile().function<decltype(sf_writef_short)>("sf_writef_short")(file, samples, frames);
}

int sf_set_string(SNDFILE* file, int type, const char* text) {
    return libsndfile().function<decltype(sf_set_string)>("sf_set_string")(file, type, text);
}

int sf_close(SNDFILE* file) { return libsndfile().function<decltype(sf_close)>("sf_close")(file); }

}  // extern "C"
