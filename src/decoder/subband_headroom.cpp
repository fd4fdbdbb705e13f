#include "decoder/subband_headroom.h"

#include <algorithm>
#include <cmath>

#include "api/audio_stream.h"
#include "decoder/subband_output.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

// samples[k][ch][0..count-1] of the slots scaled by 2^-headroom and rounded by the subband rule.
void round_scaled_slots(const float (*samples)[2][32], int32_t ch, int32_t slots, int32_t count, int32_t headroom,
                        int16_t (*out)[kSubbands]) {
    const float scale = std::ldexp(1.0f, -headroom);
    for (int32_t k = 0; k < slots; ++k) {
        for (int32_t sb = 0; sb < count; ++sb) out[k][sb] = round_subband_value(samples[k][ch][sb] * scale);
    }
}

}  // namespace

void synthesize_with_headroom(AudioStream* stream, int32_t ch, const float (*samples)[2][32], int32_t slots,
                              int32_t count, int16_t* dest) {
    float peak = 0.0f;
    for (int32_t k = 0; k < slots; ++k) {
        for (int32_t sb = 0; sb < count; ++sb) peak = std::max(peak, std::fabs(samples[k][ch][sb]));
    }
    int16_t scaled[kMaxSubbandSlots][kSubbands];
    int32_t needed = headroom_for_peak(peak);
    for (;; ++needed) {
        round_scaled_slots(samples, ch, slots, count, needed, scaled);
        bool fits = true;
        for (int32_t k = 0; k < slots && fits; ++k) fits = slot_transform_fits(scaled[k], count);
        if (fits || needed == kMaxHeadroom) break;
    }
    adjust_synthesis_headroom(stream, ch, needed);
    const int32_t headroom = stream->synth_headroom[ch];
    if (headroom != needed) round_scaled_slots(samples, ch, slots, count, headroom, scaled);
    for (int32_t k = 0; k < slots; ++k) {
        synthesize_slot_with_headroom(scaled[k], count, stream->synth_ring[ch], &stream->synth_offset[ch],
                                      dest + kSubbands * k, headroom);
    }
}

}  // namespace zau
