// A shared library that zaudec loads on first use instead of linking it, so that start-up
// (--help, --info) does not pay for it. Found by its soname, as the dynamic loader finds any
// library the program links.
#pragma once

#include <string>

namespace zaudec {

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

}  // namespace zaudec
