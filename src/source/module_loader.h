// zausource's modules: shared objects that it loads when an input needs them (libavformat's
// container source, TagLib's tag reader), so that programs that never need them never load
// those libraries. A module lies in lib/zauam6 beside the library, found relative to the binary
// that holds zausource, else in the configured prefix; never where an input or the current
// folder points. Native builds only.
#pragma once

#include <string>

namespace zau {

// What a module's entry point returns starts with the version it was built as: zausource takes
// only a module of its own version, since both sides share their records.
struct ModuleTable {
    const char* version;
};

struct LoadedModule {
    const ModuleTable* table = nullptr;
    std::string failure;  // why there is none
};

// The module file of that name, through its exported entry (a function returning its table).
// feature names what is missing without it ("container support").
LoadedModule load_module(const char* file, const char* entry, const char* feature);

}  // namespace zau
