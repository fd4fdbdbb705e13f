/*
 * Loads the library on construction; after a failure the loader's message is kept and each lookup
 * gives null.
 */
#include "lazy_library.h"

#include <dlfcn.h>

namespace zaudec {

LazyLibrary::LazyLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) failure_ = std::string("cannot load ") + soname + ": " + dlerror();
}

void* LazyLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace zaudec
