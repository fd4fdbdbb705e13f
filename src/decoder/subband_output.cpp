#include "decoder/subband_output.h"

#include "api/audio_stream.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {
constexpr int32_t kMaxSlots = 3;
}

void round_subband_slot(const float* samples, int32_t count, int16_t* out) {
    for (int32_t sb = 0; sb < count; ++sb) out[sb] = round_subband_value(samples[sb]);
    for (int32_t sb = count; sb < kSubbands; ++sb) out[sb] = 0;
}

void synthesize_subband_slots(AudioStream* stream, int16_t (*values)[2][32], int32_t slots, int32_t count) {
    const int32_t nch = stream->frame.nch == 2 ? 2 : 1;
    const int32_t used = slots < kMaxSlots ? slots : kMaxSlots;
    int16_t scratch[2][kMaxSlots * kSubbands];
    for (int32_t ch = 0; ch < nch; ++ch) {
        int16_t* dest = nch == 1 ? stream->pcm_write_pos : scratch[ch];
        for (int32_t k = 0; k < used; ++k) {
            synthesize_channel_slot(stream, ch, values[k][ch], count, dest + kSubbands * k);
        }
    }
    if (nch == 2) interleave_stereo(scratch[0], scratch[1], stream->pcm_write_pos, used * kSubbands);
    stream->pcm_write_pos += nch * used * kSubbands;
}

}  // namespace zau
