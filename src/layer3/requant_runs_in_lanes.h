// The run kernels over PowerLanes<N>, written once for every width: groups of N values, a group
// of zeros skipped, and the values left at the end of a run handed to the next narrower lanes.
// The products and sums are those of the plain form, so every width gives its bits.
//
// Each variant's file compiles its own copy for its own target (hence the unnamed namespace).
// The file of the AVX2 variant defines ZAU_REQUANT_FOR_AVX2 before including this header: the
// code below is then compiled for AVX2.
#pragma once

#include <cstdint>

#include "layer3/requant_lanes.h"
#include "layer3/requant_lanes_avx2.h"
#include "layer3/requant_runs.h"

#if defined(ZAU_REQUANT_FOR_AVX2)
ZAU_AVX2_BEGIN
#endif

namespace zau {
namespace {

// The group count that the lanes L take of a run of `width` values; the rest go to narrower ones.
template <typename L, typename Run>
int32_t whole_groups(int32_t width, Run run) {
    return L::kCount == 1 || L::fits(run) ? width / L::kCount : 0;
}

template <typename L, typename Run>
void scale_lanes(const int16_t* in, int32_t width, float g, float* out, Run run) {
    const int32_t end = whole_groups<L>(width, run) * L::kCount;
    const typename L::Floats gain = L::splat(g);
    for (int32_t j = 0; j < end; j += L::kCount) {
        if (L::any_nonzero(in + j)) L::store(out, run, j, gain * L::powers(L::load(in + j)));
    }
    if constexpr (L::kCount > 1) {
        if (end < width) scale_lanes<typename L::Narrower>(in + end, width - end, g, out, run.after(end));
    }
}

template <typename L, typename Run>
void mid_side_lanes(const int16_t* in0, const int16_t* in1, int32_t width, float g0, float g1, float* out0, float* out1,
                    Run run) {
    const int32_t end = whole_groups<L>(width, run) * L::kCount;
    const typename L::Floats gain0 = L::splat(g0);
    const typename L::Floats gain1 = L::splat(g1);
    for (int32_t j = 0; j < end; j += L::kCount) {
        if (!L::any_nonzero(in0 + j) && !L::any_nonzero(in1 + j)) continue;
        const typename L::Floats m = gain0 * L::powers(L::load(in0 + j));
        const typename L::Floats s = gain1 * L::powers(L::load(in1 + j));
        L::store(out0, run, j, m + s);
        L::store(out1, run, j, m - s);
    }
    if constexpr (L::kCount > 1) {
        if (end < width) {
            mid_side_lanes<typename L::Narrower>(in0 + end, in1 + end, width - end, g0, g1, out0, out1, run.after(end));
        }
    }
}

template <typename L, typename Run>
void intensity_lanes(const int16_t* in0, int32_t width, float g_left, float g_right, float* out0, float* out1, Run run) {
    const int32_t end = whole_groups<L>(width, run) * L::kCount;
    const typename L::Floats left = L::splat(g_left);
    const typename L::Floats right = L::splat(g_right);
    for (int32_t j = 0; j < end; j += L::kCount) {
        if (!L::any_nonzero(in0 + j)) continue;
        const typename L::Floats v = L::powers(L::load(in0 + j));
        L::store(out0, run, j, left * v);
        L::store(out1, run, j, right * v);
    }
    if constexpr (L::kCount > 1) {
        if (end < width) intensity_lanes<typename L::Narrower>(in0 + end, width - end, g_left, g_right, out0, out1, run.after(end));
    }
}

template <typename L, typename Run>
constexpr RunKernels<Run> run_kernels_in_lanes() {
    return {scale_lanes<L, Run>, mid_side_lanes<L, Run>, intensity_lanes<L, Run>};
}

template <typename L>
constexpr RequantKernels requant_kernels_in_lanes() {
    return {run_kernels_in_lanes<L, LongRun>(), run_kernels_in_lanes<L, ShortRun>()};
}

}  // namespace
}  // namespace zau

#if defined(ZAU_REQUANT_FOR_AVX2)
ZAU_AVX2_END
#endif
