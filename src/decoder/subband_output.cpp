#include "decoder/subband_output.h"

#include "decoder/subband_headroom.h"

namespace zau {

namespace {

#if ZAU_INT16_LANES

// round_subband_value of four values, by the same steps: truncate, take the exact fraction,
// step away from zero past one half (and at one half when the whole part is odd).
inline Int32x4 round_four_by_steps(FloatLanes value) {
    const Int32x4 whole = truncate_to_int32(value);
    const FloatLanes fraction = value - to_float(whole);
    const LaneMask odd = odd_lanes(whole);
    const LaneMask up = lanes_greater(fraction, 0.5f) | (lanes_equal(fraction, 0.5f) & odd);
    const LaneMask down = lanes_less(fraction, -0.5f) | (lanes_equal(fraction, -0.5f) & odd);
    const Int32x4 rounded = whole - as_int32(up) + as_int32(down);
    const LaneMask in_range = lanes_at_least(value, -32768.5f) & lanes_less(value, 32767.5f);
    return select(in_range, rounded, Int32x4::splat(-32768));
}

// Eight values rounded by the steps above, four at a time.
inline Int16x8 round_eight_by_steps(FloatLanes low, FloatLanes high) {
    return pack_saturated(round_four_by_steps(low), round_four_by_steps(high));
}

template <Int16x8 (*round_eight)(FloatLanes, FloatLanes)>
void round_values(const float* samples, int32_t count, int16_t* out) {
    for (int32_t i = 0; i < count; i += 8) store(out + i, round_eight(load_lanes(samples + i), load_lanes(samples + i + 4)));
}
#endif

}  // namespace

#if ZAU_INT16_LANES
// Eight at a time. The conversion rounds by the current mode, so it stands in for the rule only
// in the default mode.
void round_subband_values(const float* samples, int32_t count, int16_t* out) {
    if (rounding_to_nearest()) {
        round_values<round_eight_to_nearest>(samples, count, out);
    } else {
        round_values<round_eight_by_steps>(samples, count, out);
    }
}
#else
void round_subband_values(const float* samples, int32_t count, int16_t* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = round_subband_value(samples[i]);
}
#endif

void round_subband_slot(const float* samples, int32_t count, int16_t* out) {
    round_subband_values(samples, kSubbands, out);
    for (int32_t sb = count < 0 ? 0 : count; sb < kSubbands; ++sb) out[sb] = 0;
}

void output_subband_slots_with_headroom(const SynthesisOutput& output, const float (*samples)[2][32], int16_t (*values)[2][32],
                                        int32_t slots, int32_t count, const bool (&loud)[2]) {
    const int32_t used = slots < kMaxSubbandSlots ? slots : kMaxSubbandSlots;
    const int32_t used_count = count < 0 ? 0 : (count > kSubbands ? kSubbands : count);
    int16_t scaled[2][kMaxSubbandSlots][kSubbands];
    SubbandSlots input = plain_subband_slots(values, used, count);
    for (int32_t ch = 0; ch < output.nch; ++ch) {
        // A channel without headroom is synthesised from its values unless it is loud and one of
        // its slots is not quiet.
        if (output.ring.headroom[ch] == 0 && (!loud[ch] || quiet_slots(values, ch, used))) continue;
        round_at_headroom(output.ring, ch, samples, used, used_count, scaled[ch]);
        input.first[ch] = scaled[ch][0];
        input.stride[ch] = kSubbands;
        input.count[ch] = used_count;
    }
    synthesize_subbands(output, input);
}

}  // namespace zau
