// The interface between zausource and the container module. The container source (over
// libavformat) is a shared module of its own, which zausource loads on the first input that
// needs it, so that programs reading elementary streams never load libavformat.
#pragma once

#include <cstdint>
#include <string>

#include "source/module_loader.h"
#include "source/source_object.h"

namespace zau {

// What the module offers: its version (the ZauSource object is shared), the container source's
// opening, and libavformat's logging on or off.
struct ContainerModule {
    ModuleTable table;
    ZauSource* (*open)(const char* path, bool require_audio, int32_t* code, std::string* message);
    void (*set_log)(bool enabled);
};

}  // namespace zau

// The module's one exported symbol: a function that returns its ContainerModule.
#define ZAU_CONTAINER_MODULE_ENTRY "zau_container_module"
