// The interface between zausource and the tag module: TagLib's reader of one tag's bytes, in a
// module of its own so that programs that read no tags never load TagLib.
#pragma once

#include <cstdint>
#include <vector>

#include "source/module_loader.h"
#include "source/tag_list.h"

namespace zau {

struct TagModule {
    ModuleTable table;
    std::vector<TagEntry> (*parse)(const std::vector<uint8_t>& bytes);
};

}  // namespace zau

// The module's one exported symbol: a function that returns its table.
#define ZAU_TAG_MODULE_ENTRY "zau_tag_module"
