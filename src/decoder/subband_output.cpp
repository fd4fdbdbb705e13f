#include "decoder/subband_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoder/subband_headroom.h"

namespace zau {

namespace {

#if defined(__SSE2__)

// round_subband_value of four values, by the same steps: truncate, take the exact fraction,
// step away from zero past one half (and at one half when the whole part is odd).
inline __m128i round_four_by_steps(__m128 value) {
    const __m128i whole = _mm_cvttps_epi32(value);
    const __m128 fraction = _mm_sub_ps(value, _mm_cvtepi32_ps(whole));
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(whole, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 minus_half = _mm_set1_ps(-0.5f);
    const __m128 up = _mm_or_ps(_mm_cmpgt_ps(fraction, half), _mm_and_ps(_mm_cmpeq_ps(fraction, half), odd));
    const __m128 down =
        _mm_or_ps(_mm_cmplt_ps(fraction, minus_half), _mm_and_ps(_mm_cmpeq_ps(fraction, minus_half), odd));
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, _mm_castps_si128(up)), _mm_castps_si128(down));
    const __m128i in_range = _mm_castps_si128(
        _mm_and_ps(_mm_cmpge_ps(value, _mm_set1_ps(-32768.5f)), _mm_cmplt_ps(value, _mm_set1_ps(32767.5f))));
    return _mm_or_si128(_mm_and_si128(in_range, rounded), _mm_andnot_si128(in_range, _mm_set1_epi32(-32768)));
}

// Eight values rounded by the steps above, four at a time.
inline __m128i round_eight_by_steps(__m128 low, __m128 high) {
    return _mm_packs_epi32(round_four_by_steps(low), round_four_by_steps(high));
}

// The same when the rounding mode is to nearest, ties to even: the converted value is the
// rounded one. Packing saturates it to 16 bits: values below the range (and NaN, converted to
// the lowest integer) become -32768 as they should; those above become 32767 and are stepped
// on to -32768 by a 16-bit wrap.
inline __m128i round_eight_to_nearest(__m128 low, __m128 high) {
    const __m128i rounded_low = _mm_cvtps_epi32(low);
    const __m128i rounded_high = _mm_cvtps_epi32(high);
    const __m128i largest = _mm_set1_epi32(32767);
    const __m128i above =
        _mm_packs_epi32(_mm_cmpgt_epi32(rounded_low, largest), _mm_cmpgt_epi32(rounded_high, largest));
    return _mm_sub_epi16(_mm_packs_epi32(rounded_low, rounded_high), above);
}

template <__m128i (*round_eight)(__m128, __m128)>
void round_values(const float* samples, int32_t count, int16_t* out) {
    for (int32_t i = 0; i < count; i += 8) {
        const __m128i values = round_eight(_mm_loadu_ps(samples + i), _mm_loadu_ps(samples + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), values);
    }
}
#endif

}  // namespace

#if defined(__SSE2__)
// Eight at a time. The conversion rounds by the current mode, so it stands in for the rule only
// in the default mode.
void round_subband_values(const float* samples, int32_t count, int16_t* out) {
    if ((_mm_getcsr() & 0x6000) == 0) {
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

void output_subband_slots_with_headroom(const SynthesisOutput& output, const float (*samples)[2][32],
                                        int16_t (*values)[2][32], int32_t slots, int32_t count,
                                        const bool (&loud)[2]) {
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
