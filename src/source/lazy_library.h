// A shared library loaded on first use instead of linked, so that a program's start-up does not
// pay for it (zaudec's --help and --info; a host that never converts rates). Found by its
// soname, as the dynamic loader finds any library the program links. Not on Windows.
#pragma once

#include <string>

namespace zau {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The library's function of that name, or null when the library or the function is missing.
    template <typename Function>
    Function* function(const char* name) const {
        return reinterpret_cast<Function*>(symbol(name));
    }
    bool loaded() const { return handle_ != nullptr; }
    // Why it could not be loaded.
    const std::string& failure() const { return failure_; }

private:
    void* symbol(const char* name) const;

    void* handle_;
    std::string failure_;
};

}  // namespace zau
