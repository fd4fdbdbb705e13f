// The library's constant version record.
#include "zau_version.h"
#include "zauam6.h"

namespace {

const VersionInfo kVersion = {ZAU_VERSION_MAJOR, ZAU_VERSION_MINOR, "Jun 12 2006", "M6"};

}  // namespace

extern "C" {

ZAU_API int32_t ZAU_CALL zauGetAudioLibraryVersion(const VersionInfo** out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    *out = &kVersion;
    return 0;
}

}  // extern "C"
