// Placeholder until this part of the interface lands.
#include "zauam6.h"

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetRateAudioPosition(AudioStream*, RatePosition) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetRateAudioPositionEdit(AudioStream*, RatePosition) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetRateAudioPosition(AudioStream*, RatePosition*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetTimeAudioPosition(AudioStream*, double) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetTimeAudioPosition(AudioStream*, double*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetTimeAudioPositionEdit(AudioStream*, double*) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauSetAbsAudioPosition(AudioStream*, AbsPosition) { return ZAU_ERR_FAILURE; }
ZAU_API int32_t ZAU_CALL zauGetAbsAudioPosition(AudioStream*, AbsPosition*) { return ZAU_ERR_FAILURE; }

}  // extern "C"
