/*
 * Turns integer codes into float samples and 16-bit values, computing (code x step + offset) x
 * factor per lane in double precision. A plan is cleared first, then filled with the lanes'
 * constants by the caller and given its runs, the lane ranges worth computing; lanes outside the
 * runs are not written. The function from fastest_dequantise() then walks those runs for each
 * slot, in plain, SSE2 or AVX2 form.
 */
#include "decoder/subband_dequantise.h"

#include <cstring>
#include <initializer_list>

#include "decoder/subband_output.h"
#include "synthesis/int16_lanes_avx2.h"
#include "synthesis/synthesis_dispatch.h"

namespace zau {

namespace {

// One slot's lanes, with the constants of one part.
struct SlotLanes {
    // The codes and both outputs belong to one slot, while step, offset and factor are shared by
    // every slot of the call.
    const int32_t* codes;
    const double* step;
    const double* offset;
    const double* factor;
    float* out;
    int16_t* values;
};

// With a code_shift of 32, lane 37 (channel 1, subband 5) takes the code of lane 5 but keeps its
// own constants, which is how a joint subband serves both channels from one code.
template <bool kRounded>
inline void dequantise_lane(const SlotLanes& slot, int32_t code_shift, int32_t i) {
    const double value = slot.codes[i - code_shift] * slot.step[i] + slot.offset[i];
    // Rounding to single precision before the factor can change the last bits of the sample, so
    // every variant has to do it at this same point.
    const double scaled = kRounded ? static_cast<double>(static_cast<float>(value)) : value;
    slot.out[i] = static_cast<float>(scaled * slot.factor[i]);
    // The 16-bit value comes from the stored float, not from the double product, so both outputs
    // describe the same number.
    slot.values[i] = round_subband_value(slot.out[i]);
}

// One slot's lanes with the constants of `part`.
inline SlotLanes slot_lanes(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slot, float* out,
                            int16_t* values) {
    const int32_t first = kDequantiseLanes * slot;
    return {codes + first, plan.step, plan.offset, plan.factor[part], out + first, values + first};
}

// A run function: one run of lanes in every slot.
using RunSlots = void (*)(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* out,
                          int16_t* values, const DequantiseRun& run);

// Picks the rounding mode once per run, which keeps the test out of the lane loops.
template <RunSlots kExact, RunSlots kRounded>
void dequantise_runs(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* out, int16_t* values) {
    for (int32_t r = 0; r < plan.run_count; ++r) {
        const DequantiseRun& run = plan.runs[r];
        (run.rounded ? kRounded : kExact)(plan, part, codes, slots, out, values, run);
    }
}

template <bool kRounded>
void dequantise_run_plain(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* out,
                          int16_t* values, const DequantiseRun& run) {
    for (int32_t s = 0; s < slots; ++s) {
        const SlotLanes slot = slot_lanes(plan, part, codes, s, out, values);
        for (int32_t i = run.first; i < run.end; ++i) dequantise_lane<kRounded>(slot, run.code_shift, i);
    }
}

constexpr DequantiseSlots kPlain = dequantise_runs<dequantise_run_plain<false>, dequantise_run_plain<true>>;

#if ZAU_INT16_LANES

// The 16-bit values of four samples at p[0..3].
ZAU_LANES_INLINE void store_four(int16_t* p, FloatLanes samples) {
    // The four samples fill both halves of the rounding, but only the low 8 bytes are stored, so
    // nothing past p[3] is touched.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), round_eight_to_nearest(samples, samples).v);
}

// Lanes from i up to end: an odd first lane goes the plain way, so that the constants are then
// loaded aligned, four lanes per step; the last one to three go the plain way too.
template <bool kRounded>
ZAU_LANES_INLINE void dequantise_lanes_sse2(const SlotLanes& slot, int32_t code_shift, int32_t i, int32_t end) {
    if (i < end && (i & 1) != 0) dequantise_lane<kRounded>(slot, code_shift, i++);
    // After the shift, index j means the output lane in every array, including the codes.
    const int32_t* codes = slot.codes - code_shift;
    const double* step = slot.step;
    const double* offset = slot.offset;
    const double* factor = slot.factor;
    float* out = slot.out;
    int16_t* values = slot.values;
    // Loads exactly two codes and returns two floats in the low half, ready to be joined with the
    // next pair. The aligned loads need an even j and plan arrays aligned to 16 bytes.
    const auto pair = [&](int32_t j) {
        const __m128d code = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + j)));
        __m128d value = _mm_add_pd(_mm_mul_pd(code, _mm_load_pd(step + j)), _mm_load_pd(offset + j));
        if (kRounded) value = _mm_cvtps_pd(_mm_cvtpd_ps(value));
        return _mm_cvtpd_ps(_mm_mul_pd(value, _mm_load_pd(factor + j)));
    };
#pragma GCC unroll 2
    // A run from 5 to 16 does lane 5 alone, then 6-9 and 10-13 here, and leaves 14 and 15 to the
    // loop below.
    for (; i + 4 <= end; i += 4) {
        const FloatLanes samples = _mm_movelh_ps(pair(i), pair(i + 2));
        store_lanes(out + i, samples);
        store_four(values + i, samples);
    }
    for (; i < end; ++i) dequantise_lane<kRounded>(slot, code_shift, i);
}

template <bool kRounded>
void dequantise_run_sse2(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* out,
                         int16_t* values, const DequantiseRun& run) {
    for (int32_t s = 0; s < slots; ++s)
        dequantise_lanes_sse2<kRounded>(slot_lanes(plan, part, codes, s, out, values), run.code_shift, run.first, run.end);
}

constexpr DequantiseSlots kSse2 = dequantise_runs<dequantise_run_sse2<false>, dequantise_run_sse2<true>>;

#endif

#if ZAU_INT16_LANES_AVX2

ZAU_AVX2_BEGIN

// Four lanes per step, their 16-bit values eight at a time, then the rest as SSE2 does.
template <bool kRounded>
void dequantise_run_avx2(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* out,
                         int16_t* values, const DequantiseRun& run) {
    for (int32_t s = 0; s < slots; ++s) {
        const SlotLanes slot = slot_lanes(plan, part, codes, s, out, values);
        const int32_t* slot_codes = slot.codes - run.code_shift;
        const double* step = slot.step;
        const double* offset = slot.offset;
        const double* factor = slot.factor;
        float* slot_out = slot.out;
        int16_t* slot_values = slot.values;
        const int32_t end = run.end;
        // Unaligned loads let a run start at any lane here, so no odd first lane is split off. It
        // stores the floats itself and returns them for the 16-bit rounding.
        const auto four = [&](int32_t j) {
            const __m256d code = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slot_codes + j)));
            __m256d value = _mm256_add_pd(_mm256_mul_pd(code, _mm256_loadu_pd(step + j)), _mm256_loadu_pd(offset + j));
            if (kRounded) value = _mm256_cvtps_pd(_mm256_cvtpd_ps(value));
            const FloatLanes samples = _mm256_cvtpd_ps(_mm256_mul_pd(value, _mm256_loadu_pd(factor + j)));
            store_lanes(slot_out + j, samples);
            return samples;
        };
        int32_t i = run.first;
        for (; i + 8 <= end; i += 8) {
            const FloatLanes low = four(i);
            store(slot_values + i, round_eight_to_nearest(low, four(i + 4)));
        }
        // Fewer than eight lanes remain, so one step of four is enough. A run from 5 to 28 does
        // 5-12 and 13-20 above, 21-24 here and 25-27 below.
        if (i + 4 <= end) {
            store_four(slot_values + i, four(i));
            i += 4;
        }
        if (i < end) dequantise_lanes_sse2<kRounded>(slot, run.code_shift, i, end);
    }
}

ZAU_AVX2_END

constexpr DequantiseSlots kAvx2 = dequantise_runs<dequantise_run_avx2<false>, dequantise_run_avx2<true>>;

#endif

}  // namespace

// Zero constants make a lane without allocation come out as 0.0 even inside a run, so this must
// come before the constants are filled in. The runs are left alone, as set_dequantise_runs()
// resets them.
void clear_dequantise_plan(DequantisePlan& plan) {
    std::memset(plan.step, 0, sizeof plan.step);
    std::memset(plan.offset, 0, sizeof plan.offset);
    std::memset(plan.factor, 0, sizeof plan.factor);
}

// Splits each channel at the joint stereo bound into at most two runs, so plan.runs needs room for
// four. With bound 8 and 20 allocated subbands in both channels, the runs are lanes 0-7, 8-19,
// 32-39 and 40-51, the last with a code shift of 32.
void set_dequantise_runs(DequantisePlan& plan, const int32_t (&allocation)[2][32], int32_t nch, int32_t subbands, int32_t bound,
                         bool round_joint_values) {
    constexpr int32_t kChannelLanes = kDequantiseLanes / 2;
    int32_t lanes[2] = {0, 0};
    for (int32_t ch = 0; ch < nch; ++ch) {
        int32_t last = subbands < kChannelLanes ? subbands : kChannelLanes;
        while (last > 0 && allocation[ch][last - 1] == 0) --last;
        // Rounds up to a multiple of four to suit the vector steps: 27 subbands become 28 lanes.
        // The added lanes may lie above the subband limit and rely on their cleared constants to
        // give zero.
        lanes[ch] = (last + 3) & ~3;
    }
    plan.run_count = 0;
    const auto add_run = [&plan](int32_t first, int32_t end, int32_t code_shift, bool rounded) {
        // Drops empty ranges, such as the joint part when the bound lies above the last allocated
        // lane.
        if (first < end) plan.runs[plan.run_count++] = {first, end, code_shift, rounded};
    };
    // Joint stereo subbands from the bound up to the last allocated one.
    const int32_t joint_from = nch == 2 && bound < subbands ? bound : kChannelLanes;
    // Without joint subbands joint_from is the full channel width, so this clamp leaves the whole
    // channel to the first run.
    const int32_t joint0 = joint_from < lanes[0] ? joint_from : lanes[0];
    add_run(0, joint0, 0, false);
    // Only channel 0's joint lanes can take the extra rounding; channel 1's joint run below is
    // exact whatever the flag says.
    add_run(joint0, lanes[0], 0, round_joint_values);
    if (nch != 2) return;
    const int32_t joint1 = joint_from < lanes[1] ? joint_from : lanes[1];
    add_run(kChannelLanes, kChannelLanes + joint1, 0, false);
    add_run(kChannelLanes + joint1, kChannelLanes + lanes[1], kChannelLanes, false);
}

// Returns null for a variant that this build or processor cannot run, so callers must test the
// result.
DequantiseSlots dequantise_variant(DequantiseVariant variant) {
    switch (variant) {
        case DequantiseVariant::plain: return kPlain;
        case DequantiseVariant::sse2:
#if ZAU_INT16_LANES
            return kSse2;
#else
            return nullptr;
#endif
        case DequantiseVariant::avx2:
#if ZAU_INT16_LANES_AVX2
            // The processor is asked at run time, because a build that contains AVX2 code may
            // still run where those instructions fault.
            return cpu_runs_avx2() ? kAvx2 : nullptr;
#else
            return nullptr;
#endif
    }
    return nullptr;
}

DequantiseSlots fastest_dequantise() {
    // Chosen on the first call and kept; the initialisation of a local static is thread-safe.
    // Variants are tried fastest first, and plain, which is available in every build, ends the
    // search.
    static const DequantiseSlots chosen = [] {
        for (const DequantiseVariant variant : {DequantiseVariant::avx2, DequantiseVariant::sse2}) {
            if (const DequantiseSlots dequantise = dequantise_variant(variant)) return dequantise;
        }
        return dequantise_variant(DequantiseVariant::plain);
    }();
    return chosen;
}

}  // namespace zau
