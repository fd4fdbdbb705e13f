// Placeholder until this part of the interface lands.
#include "zauam6.h"

extern "C" {

ZAU_API int32_t ZAU_CALL zauInitAudioFrameConversion(AudioStream*, int32_t) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauConvertAudioFrame(AudioStream*, AudioFrame*) { return ZAU_ERR_FAILURE; }

}  // extern "C"
