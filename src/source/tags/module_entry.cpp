// The entry point of the tag module, its only exported symbol.
#include "source/tag_module.h"
#include "source/tag_reader.h"
#include "zau_version.h"

namespace {

const zau::TagModule kModule = {{ZAU_VERSION_TEXT}, zau::parse_tag_bytes};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zau::ModuleTable* zau_tag_module() { return &kModule.table; }
