// The entry point of the container module, its only exported symbol.
extern "C" {
#include <libavutil/log.h>
}

#include "source/container/av_container.h"
#include "source/container_module.h"
#include "zau_version.h"

namespace {

// The table holds plain function pointers, so ownership passes to the caller as a raw pointer;
// null stays null.
ZauSource* open_container(const char* path, bool require_audio, int32_t* code, std::string* message) {
    return zau::open_av_container(path, require_audio, code, message).release();
}

// Off still lets libavformat's fatal messages through.
void set_log(bool enabled) { av_log_set_level(enabled ? AV_LOG_INFO : AV_LOG_FATAL); }

const zau::ContainerModule kModule = {{ZAU_VERSION_TEXT}, open_container, set_log};

}  // namespace

// The table is the first member of kModule, so the loading side can cast this pointer back to
// ContainerModule.
extern "C" __attribute__((visibility("default"))) const zau::ModuleTable* zau_container_module() { return &kModule.table; }
