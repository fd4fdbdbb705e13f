// Placeholder until this part of the interface lands.
#include "zauam6.h"

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetAudioSP_DynRangeCompression(AudioStream*, int32_t) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetAudioSP_DynRangeCompression(AudioStream*, int32_t*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetAudioSP_System(AudioStream*, int32_t) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetAudioSP_System(AudioStream*, int32_t*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetAudioSP_PseudoSurround(AudioStream*, int32_t) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetAudioSP_PseudoSurround(AudioStream*, int32_t*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetAudioSP_SurroundType(AudioStream*, int32_t) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetAudioSP_SurroundType(AudioStream*, int32_t*) { return ZAU_ERR_FAILURE; }

}  // extern "C"
