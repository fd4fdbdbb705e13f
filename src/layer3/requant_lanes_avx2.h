// GatheredLanes<N>: eight (or four) quantised values requantised in the lanes of AVX2, their
// powers gathered from pow43_table, with the operations of the PowerLanes of requant_lanes.h.
// They carry per-function target attributes, so the library stays baseline; run them only where
// the CPU reports AVX2.
#pragma once

#include <cstdint>

#include "layer3/requant_lanes.h"
#include "synthesis/float_lanes_avx2.h"
#include "synthesis/int16_lanes_avx2.h"

#define ZAU_REQUANT_AVX2 ZAU_FLOAT_LANES_AVX2

namespace zau {

#if ZAU_REQUANT_AVX2

template <int N>
struct GatheredLanes;

// Four lanes: those of PowerLanes<4> with the powers gathered.
template <>
struct GatheredLanes<4> : PowerLanes<4> {
    struct Values {
        __m128i v;  // limited to the table
    };

    static ZAU_AVX2_INLINE Values load(const int16_t* p) {
        return {_mm_cvtepi16_epi32(limited_to_table(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))))};
    }
    static ZAU_AVX2_INLINE Floats powers(Values v) { return _mm_i32gather_ps(pow43_table + kPow43Limit, v.v, 4); }
};

template <>
struct GatheredLanes<8> {
    static constexpr int32_t kCount = 8;
    using Narrower = GatheredLanes<4>;
    using Floats = FloatLanes8;
    struct Values {
        __m256i v;  // limited to the table
    };

    static ZAU_AVX2_INLINE bool fits(LongRun, int32_t) { return true; }
    static ZAU_AVX2_INLINE bool fits(ShortRun run, int32_t width) { return stores_in_pairs(run, width); }
    static ZAU_AVX2_INLINE bool any_nonzero(const int16_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_testz_si128(v, v) == 0;
    }
    static ZAU_AVX2_INLINE Values load(const int16_t* p) {
        return {_mm256_cvtepi16_epi32(limited_to_table(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))};
    }
    static ZAU_AVX2_INLINE Floats powers(Values v) { return {_mm256_i32gather_ps(pow43_table + kPow43Limit, v.v, 4)}; }
    static ZAU_AVX2_INLINE Floats splat(float g) { return {_mm256_set1_ps(g)}; }
    static ZAU_AVX2_INLINE Floats zero() { return {_mm256_setzero_ps()}; }
    static ZAU_AVX2_INLINE void store(float* out, LongRun run, int32_t j, Floats v) {
        _mm256_storeu_ps(out + run.first + j, v.v);
    }
    static ZAU_AVX2_INLINE void store(float* out, ShortRun run, int32_t j, Floats v) {
        Narrower::store(out, run, j, _mm256_castps256_ps128(v.v));
        Narrower::store(out, run, j + 4, _mm256_extractf128_ps(v.v, 1));
    }
};

#endif

}  // namespace zau
