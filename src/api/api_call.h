// The common course of an exported stream function: the handle check, the stream-kind test,
// the operation, and the mapping of its result to the function's own set of codes. Nothing
// thrown inside ever crosses the interface.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "api/audio_stream.h"
#include "api/stream_registry.h"

namespace zau {

enum class HandleCheck { Plain, Idle };
enum class KindTest { No, Yes };

// r when it is in the allowed set, else -1.
inline int32_t map_result(int32_t r, std::initializer_list<int32_t> allowed) {
    for (int32_t code : allowed) {
        if (code == r) return r;
    }
    return ZAU_ERR_FAILURE;
}

inline int32_t run_check(const AudioStream* stream, HandleCheck check) {
    return check == HandleCheck::Idle ? stream_check_idle(stream) : stream_check(stream);
}

// Runs body after the check and the kind test and maps its result by allowed.
template <class Body>
int32_t stream_call(AudioStream* stream, HandleCheck check, KindTest kind, std::initializer_list<int32_t> allowed, Body body) {
    try {
        const int32_t checked = run_check(stream, check);
        if (checked != 0) return checked;
        if (kind == KindTest::Yes && stream->stream_kind != ZAU_STREAM_KIND_MPEG_AUDIO) return ZAU_ERR_FAILURE;
        return map_result(body(), allowed);
    } catch (...) {
        return ZAU_ERR_FAILURE;
    }
}

// Runs body after the check; the body raises its own codes, which pass unchanged.
template <class Body>
int32_t stream_call_unmapped(AudioStream* stream, HandleCheck check, Body body) {
    try {
        const int32_t checked = run_check(stream, check);
        if (checked != 0) return checked;
        return body();
    } catch (...) {
        return ZAU_ERR_FAILURE;
    }
}

}  // namespace zau
