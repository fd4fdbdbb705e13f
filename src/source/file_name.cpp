/*
 * Turns UTF-8 names into paths and open files. On Windows both functions convert the name through
 * wide_name first and fail if that fails; elsewhere the bytes go through unchanged.
 */
#include "source/file_name.h"

#include <cerrno>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace zau {

#ifdef _WIN32

namespace {

bool wide_name(const char* name, std::wstring* wide) {
    // This call only measures. With -1 as the input length the count includes the terminating
    // zero, so "abc" gives 4, and 0 means failure.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (length <= 0) return false;
    wide->assign(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &(*wide)[0], length) != length) return false;
    wide->pop_back();  // the terminating zero
    return true;
}

}  // namespace

bool path_from_utf8(const char* name, std::filesystem::path* path) {
    std::wstring wide;
    if (!wide_name(name, &wide)) return false;
    *path = std::filesystem::path(wide);
    return true;
}

std::FILE* open_for_reading(const char* name) {
    std::wstring wide;
    if (!wide_name(name, &wide)) {
        // The failed conversion leaves errno alone, so it is set here for callers that turn errno
        // into a message.
        errno = EILSEQ;
        return nullptr;
    }
    return _wfopen(wide.c_str(), L"rb");
}

#else

bool path_from_utf8(const char* name, std::filesystem::path* path) {
    *path = std::filesystem::path(name);
    return true;
}

std::FILE* open_for_reading(const char* name) { return std::fopen(name, "rb"); }

#endif

}  // namespace zau
