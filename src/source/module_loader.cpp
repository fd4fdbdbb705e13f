/*
 * Finds a module's shared object, loads it and returns its table, or a text that says why there is
 * none. The places are listed first, beside the running binary and then under the installed
 * prefix. The first file that exists decides the result: if it does not load or has another
 * version, the next place is not tried.
 */
#include "source/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zau_version.h"

namespace zau {

namespace {

namespace fs = std::filesystem;

// The folder of the binary that holds this code: the shared object it was linked into, else
// the program itself (as the kernel names it, not as argv[0] does). False when unknown.
bool binary_folder(fs::path* folder) {
    Dl_info info;
    link_map* map = nullptr;
    // The main program has an empty name in its link map, which leads to the /proc/self/exe lookup
    // below.
    if (dladdr1(reinterpret_cast<void*>(&binary_folder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map &&
        map->l_name[0] != '\0') {
        // A relative name depends on the current folder, which may have changed since loading, so
        // it counts as unknown.
        if (map->l_name[0] != '/') return false;
        *folder = fs::path(map->l_name).parent_path();
        return true;
    }
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) return false;
    *folder = program.parent_path();
    return true;
}

std::vector<fs::path> module_places(const char* file) {
    std::vector<fs::path> places;
    fs::path folder;
    if (binary_folder(&folder)) places.push_back((folder / ZAU_MODULE_RELATIVE_DIR / file).lexically_normal());
    places.push_back(fs::path(ZAU_MODULE_INSTALLED_DIR) / file);
    return places;
}

using ModuleEntry = const ModuleTable* (*)();

}  // namespace

LoadedModule load_module(const char* file, const char* entry, const char* feature) {
    const std::vector<fs::path> places = module_places(file);
    LoadedModule loaded;
    for (const fs::path& place : places) {
        std::error_code error;
        if (!fs::exists(place, error)) continue;
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.failure = "cannot load " + place.string() + ": " + std::string(dlerror());
            return loaded;
        }
        const auto function = reinterpret_cast<ModuleEntry>(dlsym(handle, entry));
        const ModuleTable* table = function ? function() : nullptr;
        if (!table) {
            loaded.failure = place.string() + " is not a module of zausource (no " + entry + ")";
        } else if (std::strcmp(table->version, ZAU_VERSION_TEXT) != 0) {
            // The text is put together before dlclose, since table->version may lie in the module
            // that is then unmapped.
            loaded.failure = "the module " + place.string() + " is of version " + table->version + ", not " + ZAU_VERSION_TEXT;
        } else {
            // On success the handle stays open, because the table lies in the module and has to
            // outlive this call.
            loaded.table = table;
            return loaded;
        }
        dlclose(handle);
        return loaded;
    }
    // places holds at least the installed path, so front() exists.
    loaded.failure = std::string(feature) + " is not installed: no " + places.front().string();
    for (size_t i = 1; i < places.size(); ++i) loaded.failure += " nor " + places[i].string();
    return loaded;
}

}  // namespace zau
