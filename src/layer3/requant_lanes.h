// PowerLanes<N>: N quantised values of a run requantised alike. Each form loads N values of
// huff_values, tells whether any is non-zero, looks up their powers in pow43_table (the values
// limited to it first) and stores N floats (or zeros) where a run puts them, so that the run
// kernels are written once for every width. The plain one-value form works everywhere; with
// SSE2 (every x86 build) there are four and eight lanes, and requant_lanes_avx2.h adds eight
// lanes of AVX2. The wider forms store a short run's values in pairs, which needs an even first
// window line and an even width (short bands start and end on even lines at every rate); `fits`
// tells.
#pragma once

#include <cstdint>
#include <cstring>

#include "layer3/requant_runs.h"
#include "layer3/requant_tables.h"
#include "synthesis/float_lanes.h"

namespace zau {

template <int N>
struct PowerLanes;

template <>
struct PowerLanes<1> {
    static constexpr int32_t kCount = 1;
    using Floats = float;
    using Values = int32_t;

    static bool fits(LongRun, int32_t) { return true; }
    static bool fits(ShortRun, int32_t) { return true; }
    static bool any_nonzero(const int16_t* p) { return *p != 0; }
    static Values load(const int16_t* p) { return *p; }
    static Floats powers(Values v) { return pow43(v); }
    static Floats splat(float g) { return g; }
    static Floats zero() { return 0.0f; }
    template <typename Run>
    static void store(float* out, Run run, int32_t j, Floats v) {
        out[run.at(j)] = v;
    }
};

#if ZAU_INT16_LANES

// Each 16-bit lane limited to -kPow43Limit..kPow43Limit.
ZAU_LANES_INLINE __m128i limited_to_table(__m128i v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(-kPow43Limit)), _mm_set1_epi16(kPow43Limit));
}
// kPow43Limit + v for each 16-bit lane v, v limited to the table: the lane's entry of pow43_table.
ZAU_LANES_INLINE __m128i table_index(__m128i v) { return _mm_add_epi16(limited_to_table(v), _mm_set1_epi16(kPow43Limit)); }

// Whether groups of an even count of lanes can store the run in pairs of adjacent lines.
ZAU_LANES_INLINE bool stores_in_pairs(ShortRun run, int32_t width) { return ((run.first | width) & 1) == 0; }

template <>
struct PowerLanes<4> {
    static constexpr int32_t kCount = 4;
    using Narrower = PowerLanes<1>;
    using Floats = FloatLanes;
    struct Values {
        __m128i index;  // lanes 0..3: table_index
    };

    static ZAU_LANES_INLINE bool fits(LongRun, int32_t) { return true; }
    static ZAU_LANES_INLINE bool fits(ShortRun run, int32_t width) { return stores_in_pairs(run, width); }
    static ZAU_LANES_INLINE bool any_nonzero(const int16_t* p) {
        uint64_t bits;
        std::memcpy(&bits, p, sizeof bits);
        return bits != 0;
    }
    static ZAU_LANES_INLINE Values load(const int16_t* p) {
        return {table_index(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
    }
    static ZAU_LANES_INLINE Floats powers(Values v) {
        const float* t = pow43_table;
        return _mm_setr_ps(t[_mm_extract_epi16(v.index, 0)], t[_mm_extract_epi16(v.index, 1)], t[_mm_extract_epi16(v.index, 2)],
                           t[_mm_extract_epi16(v.index, 3)]);
    }
    static ZAU_LANES_INLINE Floats splat(float g) { return g; }
    static ZAU_LANES_INLINE Floats zero() { return Floats(_mm_setzero_ps()); }
    static ZAU_LANES_INLINE void store(float* out, LongRun run, int32_t j, Floats v) { store_lanes(out + run.first + j, v); }
    static ZAU_LANES_INLINE void store(float* out, ShortRun run, int32_t j, Floats v) {
        float* window = out + 6 * run.window;
        const int16_t* index = short_window_index.at + run.first + j;
        _mm_storel_pi(reinterpret_cast<__m64*>(window + index[0]), v.v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(window + index[2]), v.v);
    }
};

// Eight floats as two FloatLanes, with the arithmetic of float.
struct FloatLanesPair {
    FloatLanes low;
    FloatLanes high;
};
inline FloatLanesPair operator+(FloatLanesPair a, FloatLanesPair b) { return {a.low + b.low, a.high + b.high}; }
inline FloatLanesPair operator-(FloatLanesPair a, FloatLanesPair b) { return {a.low - b.low, a.high - b.high}; }
inline FloatLanesPair operator*(FloatLanesPair a, FloatLanesPair b) { return {a.low * b.low, a.high * b.high}; }

// Eight values of one 128-bit load, their powers looked up one by one into two FloatLanes.
template <>
struct PowerLanes<8> {
    static constexpr int32_t kCount = 8;
    using Narrower = PowerLanes<4>;
    using Floats = FloatLanesPair;
    struct Values {
        __m128i index;  // table_index
    };

    static ZAU_LANES_INLINE bool fits(LongRun, int32_t) { return true; }
    static ZAU_LANES_INLINE bool fits(ShortRun run, int32_t width) { return stores_in_pairs(run, width); }
    static ZAU_LANES_INLINE bool any_nonzero(const int16_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) != 0xFFFF;
    }
    static ZAU_LANES_INLINE Values load(const int16_t* p) {
        return {table_index(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))};
    }
    static ZAU_LANES_INLINE Floats powers(Values v) {
        const float* t = pow43_table;
        return {_mm_setr_ps(t[_mm_extract_epi16(v.index, 0)], t[_mm_extract_epi16(v.index, 1)], t[_mm_extract_epi16(v.index, 2)],
                            t[_mm_extract_epi16(v.index, 3)]),
                _mm_setr_ps(t[_mm_extract_epi16(v.index, 4)], t[_mm_extract_epi16(v.index, 5)], t[_mm_extract_epi16(v.index, 6)],
                            t[_mm_extract_epi16(v.index, 7)])};
    }
    static ZAU_LANES_INLINE Floats splat(float g) { return {g, g}; }
    static ZAU_LANES_INLINE Floats zero() { return {Narrower::zero(), Narrower::zero()}; }
    template <typename Run>
    static ZAU_LANES_INLINE void store(float* out, Run run, int32_t j, Floats v) {
        Narrower::store(out, run, j, v.low);
        Narrower::store(out, run, j + 4, v.high);
    }
};

#endif

}  // namespace zau
