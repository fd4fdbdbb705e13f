#include "source/container_source.h"

#include <atomic>

#include "source/container_module.h"

namespace zau {

namespace {

// Loaded once, on first use, and kept for the life of the process (its sources may outlive any
// caller).
const ContainerModule* container_module(std::string* failure) {
    static const LoadedModule loaded = load_module(ZAU_CONTAINER_MODULE_FILE, ZAU_CONTAINER_MODULE_ENTRY, "container support");
    *failure = loaded.failure;
    return reinterpret_cast<const ContainerModule*>(loaded.table);
}

// What the host asked for libavformat's log: unset (-1, libavformat's own level is left
// alone), off (0) or on (1).
std::atomic<int> container_log{-1};

}  // namespace

void set_container_log(bool enabled) { container_log = enabled ? 1 : 0; }

std::unique_ptr<ZauSource> open_container_source(const char* path, bool require_audio, int32_t* code, std::string* message) {
    std::string failure;
    const ContainerModule* module = container_module(&failure);
    if (!module) {
        *code = ZAUSOURCE_ERR_NO_CONTAINERS;
        *message = failure;
        return nullptr;
    }
    const int log = container_log;
    if (log >= 0) module->set_log(log == 1);
    return std::unique_ptr<ZauSource>(module->open(path, require_audio, code, message));
}

}  // namespace zau
