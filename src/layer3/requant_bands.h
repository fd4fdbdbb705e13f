// The band walk shared by the single-channel and the joint-stereo requantisation: block layout
// of a granule/channel, band gains, and the runs of values that a band moves from huff_values
// into xr, each handed to the kernels chosen for the CPU.
#pragma once

#include <cstdint>

#include "layer3/requant_runs.h"
#include "layer3/requant_tables.h"
#include "synthesis/int16_lanes.h"
#include "zauam6.h"

namespace zau {

constexpr int32_t kLongBands = 22;   // long bands 0..21
constexpr int32_t kShortBands = 13;  // short bands 0..12

struct BlockLayout {
    const int16_t* long_start;   // long_band_start row of the stream's rate
    const int16_t* short_start;  // short_band_start row of the stream's rate
    int32_t long_end;            // lines in long order: 576 long, 36 mixed, 0 pure short
    int32_t first_short_band;    // 0 pure short, 3 mixed, kShortBands for a long block
    int32_t short_slot_base;     // scalefac slot of the first short band's window 0
};

BlockLayout block_layout(const FrameHeader& header, const SideInfo& si, int32_t gr, int32_t ch);

// The long bands that start below line `limit` (0..576). With SSE2 all starts are compared at
// once: entries 0..7, 8..15 and 15..22 (entry 15 twice; entry 22, line 576, is never below).
inline int32_t long_bands_below(const BlockLayout& layout, int32_t limit) {
    const int16_t* start = layout.long_start;
#if ZAU_INT16_LANES
    const __m128i line = _mm_set1_epi16(static_cast<int16_t>(limit));
    const auto below = [&](int32_t first) {
        return _mm_cmplt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start + first)), line);
    };
    // Lanes of -1 where below, summed.
    __m128i sum = _mm_madd_epi16(_mm_add_epi16(_mm_add_epi16(below(0), below(8)), below(15)), _mm_set1_epi16(1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return -_mm_cvtsi128_si32(sum) - (start[15] < limit ? 1 : 0);
#else
    int32_t bands = 0;
    while (bands < kLongBands && start[bands] < limit) ++bands;
    return bands;
#endif
}

// The band after the last short band of the layout that starts below n in stream order (the
// layout's first short band when there is none).
inline int32_t short_band_end(const BlockLayout& layout, int32_t n) {
    int32_t sfb = layout.first_short_band;
    while (sfb < kShortBands && 3 * layout.short_start[sfb] < n) ++sfb;
    return sfb;
}

// Leading subbands that can hold a value after requantising the first n values of a granule
// with this layout, at most 32.
int32_t requant_subband_count(const BlockLayout& layout, int32_t n);

// The scalefac slot of short band sfb, window w.
inline int32_t short_slot(const BlockLayout& layout, int32_t sfb, int32_t w) {
    return layout.short_slot_base + 3 * (sfb - layout.first_short_band) + w;
}

// The band gains of one granule/channel: 2^(e/4) for the exponent of global gain, scale
// factor (with pre-emphasis or sub-block gain) and scalefac_scale. Scale factors count with
// their magnitude (a negative one is a marked intensity position) limited to 6 bits (a reader
// gives at most 5): with the other masks this keeps every exponent inside the gain table
// whatever a slot holds, so that it is read without a test. Copied out of the side information once, so that a band walk keeps them in registers.
struct BandGains {
    const int32_t* scalefac;
    int32_t base;          // global_gain - 210
    int32_t shift;         // scale factor step: 2 or 4
    int32_t preflag_mask;  // all ones with pre-emphasis
    int32_t subblock[3];

    BandGains(const SideInfo& si, int32_t gr, int32_t ch)
        : scalefac(si.scalefac[gr][ch]),
          base((si.global_gain[gr][ch] & 255) - 210),
          shift(1 + (si.scalefac_scale[gr][ch] & 1)),
          preflag_mask(si.preflag[gr][ch] != 0 ? -1 : 0),
          subblock{8 * (si.subblock_gain[gr][ch][0] & 7), 8 * (si.subblock_gain[gr][ch][1] & 7),
                   8 * (si.subblock_gain[gr][ch][2] & 7)} {}

    int32_t magnitude(int32_t slot) const {
        const uint32_t value = static_cast<uint32_t>(scalefac[slot]);
        return static_cast<int32_t>((value >> 31 ? 0u - value : value) & 63u);
    }
    static float gain(int32_t e) { return band_gain_table[e - kGainTableFloor]; }
    // Long band sfb, and short band slot/window w.
    float long_band(int32_t sfb) const { return gain(base - ((magnitude(sfb) + (pretab[sfb] & preflag_mask)) << shift)); }
    float short_band(int32_t slot, int32_t w) const { return gain(base - (magnitude(slot) << shift) - subblock[w]); }
    // Long bands 0..bands-1 into out, those of long_band times scale; with SSE2 the exponents of
    // four bands at a time (those of all 24 slots that pretab covers).
    void long_bands(int32_t bands, float* out, float scale) const {
#if ZAU_INT16_LANES
        alignas(16) int32_t index[24];
        const __m128i base_index = _mm_set1_epi32(base - kGainTableFloor);
        const __m128i step = _mm_cvtsi32_si128(shift);
        const __m128i pre = _mm_set1_epi32(preflag_mask);
        for (int32_t sfb = 0; sfb < 24; sfb += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scalefac + sfb));
            const __m128i sign = _mm_srai_epi32(v, 31);
            const __m128i m = _mm_and_si128(_mm_sub_epi32(_mm_xor_si128(v, sign), sign), _mm_set1_epi32(63));
            const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pretab + sfb)), pre);
            _mm_store_si128(reinterpret_cast<__m128i*>(index + sfb),
                            _mm_sub_epi32(base_index, _mm_sll_epi32(_mm_add_epi32(m, p), step)));
        }
        for (int32_t sfb = 0; sfb < bands; ++sfb) out[sfb] = band_gain_table[index[sfb]] * scale;
#else
        for (int32_t sfb = 0; sfb < bands; ++sfb) out[sfb] = long_band(sfb) * scale;
#endif
    }
};

// The lines below which a band walk writes every line: the subbands that all three windows of
// the short bands below short_end fill (the long part of a mixed block lies below them), or else
// the long bands 0..long_bands-1. The rest is left for clearing.
inline int32_t fully_written_lines(const BlockLayout& layout, int32_t long_bands, int32_t short_end) {
    return short_end > layout.first_short_band ? 18 * (layout.short_start[short_end] / 6) : layout.long_start[long_bands];
}

// One channel on its own: out = g * v^(4/3).
template <typename Run>
inline void scale_run(const int16_t* in, int32_t width, float g, float* out, Run run) {
    run_kernels<Run>().scale(in, width, g, out, run);
}

// Mid/side: with 1/sqrt(2) folded into both gains, out0 = m + s and out1 = m - s for
// m = g0 * a^(4/3), s = g1 * b^(4/3).
template <typename Run>
inline void mid_side_run(const int16_t* in0, const int16_t* in1, int32_t width, float g0, float g1, float* out0, float* out1,
                         Run run) {
    run_kernels<Run>().mid_side(in0, in1, width, g0, g1, out0, out1, run);
}

// Intensity: the first channel's values alone, with the position's factors folded into the
// gains of the two outputs.
template <typename Run>
inline void intensity_run(const int16_t* in0, int32_t width, float g_left, float g_right, float* out0, float* out1, Run run) {
    run_kernels<Run>().intensity(in0, width, g_left, g_right, out0, out1, run);
}

}  // namespace zau
