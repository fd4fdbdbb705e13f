// Signal-processing settings: dynamic range compression and the output system are stored and
// reported (they do not change the decoded audio); the two surround settings are refused.
#include "api/api_call.h"

namespace zau {

namespace {

bool valid_drc(int32_t value) { return value >= 0 && value <= 2; }
bool valid_system(int32_t value) { return value == 1 || value == 2 || value == 3 || value == 5; }

// Stores value in the stream's setting when valid reports it so.
template <class Valid>
int32_t store_setting(AudioStream* stream, int32_t AudioStream::*setting, int32_t value, Valid valid) {
    return stream_call_unmapped(stream, HandleCheck::Idle, [&]() -> int32_t {
        if (!valid(value)) return ZAU_ERR_INVALID_ARGUMENT;
        stream->*setting = value;
        return 0;
    });
}

int32_t report_setting(AudioStream* stream, int32_t AudioStream::*setting, int32_t* value) {
    return stream_call_unmapped(stream, HandleCheck::Plain, [&]() -> int32_t {
        if (!value) return ZAU_ERR_INVALID_ARGUMENT;
        *value = stream->*setting;
        return 0;
    });
}

// The surround getters: nothing to report, and nothing is written.
int32_t refuse_report(AudioStream* stream, const int32_t* value) {
    return stream_call_unmapped(stream, HandleCheck::Plain,
                                [&]() -> int32_t { return value ? ZAU_ERR_NOT_SUPPORTED : ZAU_ERR_INVALID_ARGUMENT; });
}

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetAudioSP_DynRangeCompression(AudioStream* stream, int32_t value) {
    return store_setting(stream, &AudioStream::drc_setting, value, valid_drc);
}

ZAU_API int32_t ZAU_CALL zauGetAudioSP_DynRangeCompression(AudioStream* stream, int32_t* value) {
    return report_setting(stream, &AudioStream::drc_setting, value);
}

ZAU_API int32_t ZAU_CALL zauSetAudioSP_System(AudioStream* stream, int32_t value) {
    return store_setting(stream, &AudioStream::system_setting, value, valid_system);
}

ZAU_API int32_t ZAU_CALL zauGetAudioSP_System(AudioStream* stream, int32_t* value) {
    return report_setting(stream, &AudioStream::system_setting, value);
}

// Pseudo surround is known (0 off, 1 on) but not supported; other values are invalid.
ZAU_API int32_t ZAU_CALL zauSetAudioSP_PseudoSurround(AudioStream* stream, int32_t value) {
    return stream_call_unmapped(stream, HandleCheck::Idle, [&]() -> int32_t {
        return value == 0 || value == 1 ? ZAU_ERR_NOT_SUPPORTED : ZAU_ERR_INVALID_ARGUMENT;
    });
}

ZAU_API int32_t ZAU_CALL zauGetAudioSP_PseudoSurround(AudioStream* stream, int32_t* value) {
    return refuse_report(stream, value);
}

ZAU_API int32_t ZAU_CALL zauSetAudioSP_SurroundType(AudioStream* stream, int32_t) {
    return stream_call_unmapped(stream, HandleCheck::Idle, []() -> int32_t { return ZAU_ERR_NOT_SUPPORTED; });
}

ZAU_API int32_t ZAU_CALL zauGetAudioSP_SurroundType(AudioStream* stream, int32_t* value) { return refuse_report(stream, value); }

}  // extern "C"
