#include "source/tag_module.h"
#include "source/tag_reader.h"

namespace zau {

TagParser tag_parser() {
    // Loaded once, on the first tag to read, and kept for the life of the process.
    static const LoadedModule loaded = load_module(ZAU_TAG_MODULE_FILE, ZAU_TAG_MODULE_ENTRY, "tag reading");
    return loaded.table ? reinterpret_cast<const TagModule*>(loaded.table)->parse : nullptr;
}

}  // namespace zau
