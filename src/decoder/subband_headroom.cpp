#include "decoder/subband_headroom.h"

#include <algorithm>
#include <cmath>

#include "decoder/subband_output.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

// samples[k][ch] of the slots scaled by 2^-headroom and rounded by the subband rule.
void round_scaled_slots(const float (*samples)[2][32], int32_t ch, int32_t slots, int32_t headroom, int16_t (*out)[kSubbands]) {
    const float scale = std::ldexp(1.0f, -headroom);
    for (int32_t k = 0; k < slots; ++k) {
        float scaled[kSubbands];
        for (int32_t sb = 0; sb < kSubbands; ++sb) scaled[sb] = samples[k][ch][sb] * scale;
        round_subband_values(scaled, kSubbands, out[k]);
    }
}

// Whether the magnitudes of a slot's 32 16-bit values add up to a quiet sum
// (may_overload_synthesis): such a slot cannot overload the synthesis.
bool quiet_slot(const int16_t* values) {
    int32_t sum = 0;
    for (int32_t sb = 0; sb < kSubbands; ++sb) sum += values[sb] < 0 ? -values[sb] : values[sb];
    return !may_overload_synthesis(sum);
}

}  // namespace

bool quiet_slots(const int16_t (*values)[2][32], int32_t ch, int32_t slots) {
    for (int32_t k = 0; k < slots; ++k) {
        if (!quiet_slot(values[k][ch])) return false;
    }
    return true;
}

void round_at_headroom(SynthesisRing& ring, int32_t ch, const float (*samples)[2][32], int32_t slots, int32_t count,
                       int16_t (*scaled)[kSubbands]) {
    float peak = 0.0f;
    for (int32_t k = 0; k < slots; ++k) {
        for (int32_t sb = 0; sb < count; ++sb) peak = std::max(peak, std::fabs(samples[k][ch][sb]));
    }
    int32_t needed = headroom_for_peak(peak);
    for (;; ++needed) {
        round_scaled_slots(samples, ch, slots, needed, scaled);
        bool fits = true;
        for (int32_t k = 0; k < slots && fits; ++k) fits = quiet_slot(scaled[k]) || slot_transform_fits(scaled[k], count);
        if (fits || needed == kMaxHeadroom) break;
    }
    adjust_synthesis_headroom(ring, ch, needed);
    const int32_t headroom = ring.headroom[ch];
    if (headroom != needed) round_scaled_slots(samples, ch, slots, headroom, scaled);
}

}  // namespace zau
