// libsndfile, loaded on the first output rather than at start-up: zaudec does not link it, and
// defines here the functions of it that zaudec calls, each passing the call on to the library
// (found by its soname, as the dynamic loader finds any library). So `zaudec --help`, --info
// and --list-streams never load it nor the codec libraries it pulls in.
#include <dlfcn.h>
#include <sndfile.h>

#include <string>

namespace {

struct Sndfile {
    void* handle = nullptr;
    std::string failure;  // why it could not be loaded
};

const Sndfile& library() {
    static const Sndfile loaded = [] {
        Sndfile s;
        s.handle = dlopen(ZAUDEC_SNDFILE_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!s.handle) s.failure = std::string("cannot load libsndfile: ") + dlerror();
        return s;
    }();
    return loaded;
}

// The library's function of that name, or null when the library or the function is missing.
template <typename Function>
Function* function(const char* name) {
    const Sndfile& s = library();
    return s.handle ? reinterpret_cast<Function*>(dlsym(s.handle, name)) : nullptr;
}

}  // namespace

extern "C" {

// Opening is the first call: without the library it fails, and sf_strerror(nullptr) says why.
SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int close_desc) {
    auto* open = function<decltype(sf_open_fd)>("sf_open_fd");
    return open ? open(fd, mode, info, close_desc) : nullptr;
}

const char* sf_strerror(SNDFILE* file) {
    auto* strerror = function<decltype(sf_strerror)>("sf_strerror");
    if (!strerror) return library().handle ? "libsndfile lacks sf_strerror" : library().failure.c_str();
    return strerror(file);
}

// The others are called only with a file that sf_open_fd opened, so the library is there.
sf_count_t sf_writef_short(SNDFILE* file, const short* samples, sf_count_t frames) {
    return function<decltype(sf_writef_short)>("sf_writef_short")(file, samples, frames);
}

int sf_set_string(SNDFILE* file, int type, const char* text) {
    return function<decltype(sf_set_string)>("sf_set_string")(file, type, text);
}

int sf_close(SNDFILE* file) { return function<decltype(sf_close)>("sf_close")(file); }

}  // extern "C"
