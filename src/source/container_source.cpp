#include "source/container_source.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "source/container_module.h"
#include "zau_version.h"

namespace zau {

namespace {

namespace fs = std::filesystem;

// The folder of the binary that holds this code: the shared object it was linked into, else
// the program itself (as the kernel names it, not as argv[0] does). False when unknown.
bool binary_folder(fs::path* folder) {
    Dl_info info;
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&binary_folder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map &&
        map->l_name[0] != '\0') {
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

std::vector<fs::path> module_places() {
    std::vector<fs::path> places;
    fs::path folder;
    if (binary_folder(&folder)) {
        places.push_back((folder / ZAU_CONTAINER_MODULE_RELATIVE_DIR / ZAU_CONTAINER_MODULE_FILE).lexically_normal());
    }
    places.push_back(fs::path(ZAU_CONTAINER_MODULE_INSTALLED_DIR) / ZAU_CONTAINER_MODULE_FILE);
    return places;
}

struct LoadedModule {
    const ContainerModule* module = nullptr;
    std::string failure;  // why there is none
};

// The module at the first of its places that has one.
LoadedModule load_module() {
    const std::vector<fs::path> places = module_places();
    LoadedModule loaded;
    for (const fs::path& place : places) {
        std::error_code error;
        if (!fs::exists(place, error)) continue;
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.failure = "cannot load the container module: " + std::string(dlerror());
            return loaded;
        }
        const auto entry = reinterpret_cast<ZauContainerModuleEntry>(dlsym(handle, ZAU_CONTAINER_MODULE_ENTRY));
        const ContainerModule* module = entry ? entry() : nullptr;
        if (!module) {
            loaded.failure = place.string() + " is not a container module";
        } else if (std::strcmp(module->version, ZAU_VERSION_TEXT) != 0) {
            loaded.failure =
                "the container module " + place.string() + " is of version " + module->version + ", not " + ZAU_VERSION_TEXT;
        } else {
            loaded.module = module;
            return loaded;
        }
        dlclose(handle);
        return loaded;
    }
    loaded.failure = "container support is not installed: no " + places.front().string();
    for (size_t i = 1; i < places.size(); ++i) loaded.failure += " nor " + places[i].string();
    return loaded;
}

// Loaded once, on first use, and kept for the life of the process (its sources may outlive any
// caller).
const LoadedModule& container_module() {
    static const LoadedModule loaded = load_module();
    return loaded;
}

// What the host asked for libavformat's log: unset (-1, libavformat's own level is left
// alone), off (0) or on (1).
std::atomic<int> container_log{-1};

}  // namespace

void set_container_log(bool enabled) { container_log = enabled ? 1 : 0; }

std::unique_ptr<ZauSource> open_container_source(const char* path, bool require_audio, int32_t* code, std::string* message) {
    const LoadedModule& loaded = container_module();
    if (!loaded.module) {
        *code = ZAUSOURCE_ERR_NO_CONTAINERS;
        *message = loaded.failure;
        return nullptr;
    }
    const int log = container_log;
    if (log >= 0) loaded.module->set_log(log == 1);
    return std::unique_ptr<ZauSource>(loaded.module->open(path, require_audio, code, message));
}

}  // namespace zau
