// Layers I and II: floating-point subband samples to 16-bit values, then to PCM.
#pragma once

#include <cstdint>

#include "synthesis/float_lanes.h"
#include "synthesis/int16_lanes.h"
#include "synthesis/synthesis_output.h"

namespace zau {

// Slots synthesised in one call: 1 in Layer I, 3 in Layer II.
constexpr int32_t kMaxSubbandSlots = 3;

// Nearest integer, ties to even; a value outside -32768..32767 becomes -32768. Written with a
// truncating conversion so that it does not depend on the floating-point rounding mode.
inline int16_t round_subband_value(float value) {
    if (!(value >= -32768.5f && value < 32767.5f)) return -32768;
    int32_t whole = static_cast<int32_t>(value);
    const float fraction = value - static_cast<float>(whole);
    if (fraction > 0.5f || (fraction == 0.5f && (whole & 1))) {
        ++whole;
    } else if (fraction < -0.5f || (fraction == -0.5f && (whole & 1))) {
        --whole;
    }
    return static_cast<int16_t>(whole);
}

#if ZAU_INT16_LANES
// round_subband_value of eight values when the rounding mode is to nearest, ties to even: the
// converted value is the rounded one. Packing saturates it to 16 bits: values below the range
// (and NaN, converted to the lowest integer) become -32768 as they should; those above become
// 32767 and are stepped on to -32768 by a 16-bit wrap.
inline Int16x8 round_eight_to_nearest(FloatLanes low, FloatLanes high) {
    const Int32x4 rounded_low = convert_to_int32(low);
    const Int32x4 rounded_high = convert_to_int32(high);
    const Int32x4 largest = Int32x4::splat(32767);
    const Int16x8 above = pack_saturated(greater(rounded_low, largest), greater(rounded_high, largest));
    return pack_saturated(rounded_low, rounded_high) - above;
}
#endif

// Whether the SIMD conversion in round_eight_to_nearest follows the rounding rule here: in the
// default rounding mode (and always where there are no lanes, as nothing converts in lanes).
inline bool lanes_round_by_the_rule() {
#if ZAU_INT16_LANES
    return rounding_to_nearest();
#else
    return true;
#endif
}

// Rounds samples[0..count-1] into out; count is a multiple of 8.
void round_subband_values(const float* samples, int32_t count, int16_t* out);

// Rounds samples[0..count-1] into out; out[count..31] become 0 (the synthesis ignores them).
// All 32 samples are read, whatever count is.
void round_subband_slot(const float* samples, int32_t count, int16_t* out);

// Whether subband samples whose magnitudes add up to at most `sum` may overload the synthesis:
// the transform of a slot is no larger than that sum, and the margin covers the rounding to 16
// bits and the fixed-point transform's own error.
inline bool may_overload_synthesis(double sum) { return sum >= 32767.0 - 512.0; }

// values[0..slots-1] of both channels as the synthesis takes them: channel ch of slot k is
// values[k][ch], with `count` subbands carrying data.
inline SubbandSlots plain_subband_slots(int16_t (*values)[2][32], int32_t slots, int32_t count) {
    return SubbandSlots{slots, {values[0][0], values[0][1]}, {2 * kSubbands, 2 * kSubbands}, {count, count}};
}

// output_subband_slots when a channel has headroom or is loud.
void output_subband_slots_with_headroom(const SynthesisOutput& output, const float (*samples)[2][32], int16_t (*values)[2][32],
                                        int32_t slots, int32_t count, const bool (&loud)[2]);

// Synthesises `slots` consecutive slots (1 or 3) for each of the output's channels, with `count`
// subbands carrying data, into the output. values[slot][channel] are all 32 of
// samples[slot][channel] rounded at the subband scale, and are synthesised as they are; a
// channel that already has headroom, or is `loud` (may_overload_synthesis of the largest
// samples its codes allow) with a slot that is not quiet, is synthesised from samples instead,
// rounded at the headroom that keeps its transforms within 16 bits. The check for such a
// channel is made here, so that the usual frame goes straight to the synthesis.
inline void output_subband_slots(const SynthesisOutput& output, const float (*samples)[2][32], int16_t (*values)[2][32],
                                 int32_t slots, int32_t count, const bool (&loud)[2]) {
    const SynthesisRing& ring = output.ring;
    if ((ring.headroom[0] | ring.headroom[1]) != 0 || loud[0] || loud[1]) {
        output_subband_slots_with_headroom(output, samples, values, slots, count, loud);
        return;
    }
    const int32_t used = slots < kMaxSubbandSlots ? slots : kMaxSubbandSlots;
    synthesize_subbands(output, plain_subband_slots(values, used, count));
}

}  // namespace zau
