/*
 * A program linked the Microsoft way (objects for the MSVC ABI, lld-link) against zauam6.lib
 * alone, without any C runtime: it ends with 0 when the functions reached through the import
 * library answer as the build's DLL does.
 */
#include "zau_version.h"
#include "zauam6.h"

int __cdecl zau_msvc_host_entry(void) {
    const VersionInfo *version = 0;
    AudioStream *stream = 0;
    if (zauGetAudioLibraryVersion(&version) != 0 || !version) return 1;
    if (version->version_number != ZAU_VERSION_MAJOR || version->revision_number != ZAU_VERSION_MINOR) return 2;
    /* No source: the creation is refused, and nothing is created. */
    if (zauCreateAudioStream(&stream, 0) != ZAU_ERR_INVALID_ARGUMENT || stream) return 3;
    return 0;
}
