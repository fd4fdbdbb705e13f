// The run kernels over PowerLanes<N>, written once for every width: groups of N values, a group
// of zeros stored as zeros without looking up its powers. The products and sums are those of the
// plain form, so every width gives its bits.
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

// The group loop and its bodies are inlined whole, also where the compiler would rather call
// them (i386): a call per group would cost as much as the group.
#define ZAU_GROUP_INLINE __attribute__((always_inline))

namespace zau {
namespace {

// Calls body(L{}, j) for groups of lanes that cover values 0..width-1 of the run, the widest
// lanes that fit: whole groups, the last one ending with the run, so that it may take again
// values of the group before (giving them the same bits). A run narrower than the lanes, or one
// they cannot store, goes to narrower lanes.
template <typename L, typename Run, typename Body>
inline ZAU_GROUP_INLINE void for_groups(int32_t width, Run run, const Body& body) {
    if constexpr (L::kCount > 1) {
        if (width < L::kCount || !L::fits(run, width)) return for_groups<typename L::Narrower>(width, run, body);
    }
    const int32_t last = width - L::kCount;
    for (int32_t j = 0; j < last; j += L::kCount) body(L{}, j);
    if (last >= 0) body(L{}, last);
}

template <typename L, typename Run>
inline ZAU_GROUP_INLINE void scale_lanes(const int16_t* in, int32_t width, float g, float* out, Run run) {
    for_groups<L>(width, run, [&](auto lanes, int32_t j) ZAU_GROUP_INLINE {
        using G = decltype(lanes);
        G::store(out, run, j, G::any_nonzero(in + j) ? G::splat(g) * G::powers(G::load(in + j)) : G::zero());
    });
}

template <typename L, typename Run>
inline ZAU_GROUP_INLINE void mid_side_lanes(const int16_t* in0, const int16_t* in1, int32_t width, float g0, float g1,
                                            float* out0, float* out1, Run run) {
    for_groups<L>(width, run, [&](auto lanes, int32_t j) ZAU_GROUP_INLINE {
        using G = decltype(lanes);
        if (!G::any_nonzero(in0 + j) && !G::any_nonzero(in1 + j)) {
            G::store(out0, run, j, G::zero());
            G::store(out1, run, j, G::zero());
            return;
        }
        const typename G::Floats m = G::splat(g0) * G::powers(G::load(in0 + j));
        const typename G::Floats s = G::splat(g1) * G::powers(G::load(in1 + j));
        G::store(out0, run, j, m + s);
        G::store(out1, run, j, m - s);
    });
}

template <typename L, typename Run>
inline ZAU_GROUP_INLINE void intensity_lanes(const int16_t* in0, int32_t width, float g_left, float g_right, float* out0,
                                             float* out1, Run run) {
    for_groups<L>(width, run, [&](auto lanes, int32_t j) ZAU_GROUP_INLINE {
        using G = decltype(lanes);
        if (!G::any_nonzero(in0 + j)) {
            G::store(out0, run, j, G::zero());
            G::store(out1, run, j, G::zero());
            return;
        }
        const typename G::Floats v = G::powers(G::load(in0 + j));
        G::store(out0, run, j, G::splat(g_left) * v);
        G::store(out1, run, j, G::splat(g_right) * v);
    });
}

template <typename L>
void scale_long_bands_lanes(const int16_t* in, const int16_t* start, int32_t bands, const float* gains, float* out) {
    for (int32_t b = 0; b < bands; ++b) scale_lanes<L>(in + start[b], start[b + 1] - start[b], gains[b], out, LongRun{start[b]});
}

template <typename L>
void mid_side_long_bands_lanes(const int16_t* in0, const int16_t* in1, const int16_t* start, int32_t bands, const float* g0,
                               const float* g1, float* out0, float* out1) {
    for (int32_t b = 0; b < bands; ++b) {
        mid_side_lanes<L>(in0 + start[b], in1 + start[b], start[b + 1] - start[b], g0[b], g1[b], out0, out1, LongRun{start[b]});
    }
}

template <typename L>
void intensity_long_bands_lanes(const int16_t* in0, const int16_t* start, int32_t bands, const float* g_left,
                                const float* g_right, float* out0, float* out1) {
    for (int32_t b = 0; b < bands; ++b) {
        intensity_lanes<L>(in0 + start[b], start[b + 1] - start[b], g_left[b], g_right[b], out0, out1, LongRun{start[b]});
    }
}

template <typename L, typename Run>
constexpr RunKernels<Run> run_kernels_in_lanes() {
    return {scale_lanes<L, Run>, mid_side_lanes<L, Run>, intensity_lanes<L, Run>};
}

template <typename L>
constexpr RequantKernels requant_kernels_in_lanes() {
    return {run_kernels_in_lanes<L, LongRun>(), run_kernels_in_lanes<L, ShortRun>(), scale_long_bands_lanes<L>,
            mid_side_long_bands_lanes<L>, intensity_long_bands_lanes<L>};
}

}  // namespace
}  // namespace zau

#if defined(ZAU_REQUANT_FOR_AVX2)
ZAU_AVX2_END
#endif
