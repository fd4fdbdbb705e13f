// Placeholder until this part of the interface lands.
#include "zauam6.h"

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetUserAudioCallback(AudioStream*, UserCallback, intptr_t) { return ZAU_ERR_FAILURE; }

}  // extern "C"
