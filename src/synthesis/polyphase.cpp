// Placeholder until the synthesis lands: silence.
#include "synthesis/polyphase.h"

#include <cstring>

#include "api/audio_stream.h"

namespace zau {

void build_synthesis_window() {}

void synthesize_slot(int16_t*, int32_t, int16_t*, int32_t*, int16_t* out) { std::memset(out, 0, 64); }

void interleave_stereo(const int16_t* left, const int16_t* right, int16_t* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

int32_t synthesize_granule(AudioStream* stream) {
    const int32_t nch = stream->frame.nch;
    std::memset(stream->pcm_write_pos, 0, sizeof(int16_t) * 576 * nch);
    stream->pcm_write_pos += 576 * nch;
    return nch * 1152;
}

}  // namespace zau
