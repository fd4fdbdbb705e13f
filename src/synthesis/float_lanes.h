// FloatLanes: several single-precision values computed alike, lane by lane, with the arithmetic
// of float (each operation rounded as float's, nothing fused), so that code written once for a
// number type gives the same results on float and on FloatLanes. Four SSE lanes where SSE2 is
// available (every x86 build), else one plain float; with SSE2 they convert to and from the
// 32-bit lanes of int16_lanes.h. float_lanes_avx2.h adds eight AVX2 lanes with the same
// operations; what only the type tells apart (loads, lane masks) is a static member.
#pragma once

#include <cstdint>

#include "synthesis/int16_lanes.h"

#if ZAU_INT16_LANES
#include <emmintrin.h>
#include <xmmintrin.h>
#else
#include <cmath>
#endif

namespace zau {

#if ZAU_INT16_LANES

// Which lanes take part; lane j stands for item first + j.
struct LaneMask {
    __m128 bits;
};

struct FloatLanes {
    static constexpr int32_t kCount = 4;
    __m128 v;

    FloatLanes() = default;
    FloatLanes(__m128 value) : v(value) {}
    FloatLanes(float value) : v(_mm_set1_ps(value)) {}  // the same value in every lane

    // p[0..3], and the same from memory aligned to the register size.
    static FloatLanes load(const float* p) { return _mm_loadu_ps(p); }
    static FloatLanes load_aligned(const float* p) { return _mm_load_ps(p); }

    // Lanes whose item first + j is below limit.
    static LaneMask below(int32_t first, int32_t limit) {
        const __m128i index = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        return {_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(limit), index))};
    }

    // Lanes whose item first + j is odd.
    static LaneMask odd(int32_t first) {
        const __m128i index = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i one = _mm_set1_epi32(1);
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(index, one), one))};
    }
};

inline FloatLanes operator+(FloatLanes a, FloatLanes b) { return _mm_add_ps(a.v, b.v); }
inline FloatLanes operator-(FloatLanes a, FloatLanes b) { return _mm_sub_ps(a.v, b.v); }
inline FloatLanes operator*(FloatLanes a, FloatLanes b) { return _mm_mul_ps(a.v, b.v); }
inline FloatLanes& operator+=(FloatLanes& a, FloatLanes b) { return a = a + b; }

inline bool any_lane(LaneMask mask) { return _mm_movemask_ps(mask.bits) != 0; }

// a in the lanes of the mask, b in the others.
inline FloatLanes select(LaneMask mask, FloatLanes a, FloatLanes b) {
    return _mm_or_ps(_mm_and_ps(mask.bits, a.v), _mm_andnot_ps(mask.bits, b.v));
}

// -v (the sign flipped, as float's negation) in the lanes of the mask.
inline FloatLanes negate_where(LaneMask mask, FloatLanes v) { return _mm_xor_ps(v.v, _mm_and_ps(mask.bits, _mm_set1_ps(-0.0f))); }

// v[k], k = 0..17, lane j from rows[18 j + k]: four rows of 18 values turned into columns.
inline void load_rows_of_18(const float* rows, FloatLanes* v) {
    const float* r0 = rows;
    const float* r1 = rows + 18;
    const float* r2 = rows + 36;
    const float* r3 = rows + 54;
    ZAU_UNROLLED
    for (int32_t k = 0; k < 16; k += 4) {
        __m128 a = _mm_loadu_ps(r0 + k);
        __m128 b = _mm_loadu_ps(r1 + k);
        __m128 c = _mm_loadu_ps(r2 + k);
        __m128 d = _mm_loadu_ps(r3 + k);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        v[k] = a;
        v[k + 1] = b;
        v[k + 2] = c;
        v[k + 3] = d;
    }
    const __m128 zero = _mm_setzero_ps();
    const __m128 ab = _mm_unpacklo_ps(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r0 + 16)),
                                      _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r1 + 16)));
    const __m128 cd = _mm_unpacklo_ps(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r2 + 16)),
                                      _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r3 + 16)));
    v[16] = _mm_movelh_ps(ab, cd);
    v[17] = _mm_movehl_ps(cd, ab);
}

inline FloatLanes load_lanes(const float* p) { return FloatLanes::load(p); }
inline void store_lanes(float* p, FloatLanes v) { _mm_storeu_ps(p, v.v); }

// p[j] = lane j in the lanes of the mask; p[0..3] must all be inside the buffer.
inline void store_lanes_where(LaneMask mask, float* p, FloatLanes v) { store_lanes(p, select(mask, v, load_lanes(p))); }

// Lane j gets lane 3 - j.
inline FloatLanes reversed(FloatLanes v) { return _mm_shuffle_ps(v.v, v.v, _MM_SHUFFLE(0, 1, 2, 3)); }

// a in the lanes where a > b, else b (so b where either is NaN).
inline FloatLanes larger(FloatLanes a, FloatLanes b) { return _mm_max_ps(a.v, b.v); }
// a in the lanes where a < b, else b (so b where either is NaN).
inline FloatLanes smaller(FloatLanes a, FloatLanes b) { return _mm_min_ps(a.v, b.v); }
// |v|: the sign bit cleared.
inline FloatLanes magnitude(FloatLanes v) { return _mm_and_ps(v.v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
// v in the lanes of the mask, +0 in the others.
inline FloatLanes only_where(LaneMask mask, FloatLanes v) { return _mm_and_ps(mask.bits, v.v); }

// The largest lane (none of them NaN).
inline float largest_lane(FloatLanes v) {
    float lanes[4];
    _mm_storeu_ps(lanes, v.v);
    float largest = lanes[0];
    for (const float lane : lanes) largest = lane > largest ? lane : largest;
    return largest;
}

// Whole numbers within 16 bits, stored as int16_t at p[0..3]; and those of the lanes of the mask
// alone (p[0..3] must all be inside the buffer).
inline __m128i packed_int16(FloatLanes v) {
    const __m128i whole = _mm_cvttps_epi32(v.v);
    return _mm_packs_epi32(whole, whole);
}
inline void store_int16(int16_t* p, FloatLanes v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed_int16(v)); }
inline void store_int16_where(LaneMask mask, int16_t* p, FloatLanes v) {
    const __m128i bits = _mm_packs_epi32(_mm_castps_si128(mask.bits), _mm_castps_si128(mask.bits));
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i values = _mm_or_si128(_mm_and_si128(bits, packed_int16(v)), _mm_andnot_si128(bits, old));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), values);
}

// The comparisons of float, lane by lane (false where either is NaN).
inline LaneMask lanes_greater(FloatLanes a, FloatLanes b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline LaneMask lanes_less(FloatLanes a, FloatLanes b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline LaneMask lanes_at_least(FloatLanes a, FloatLanes b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline LaneMask lanes_equal(FloatLanes a, FloatLanes b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline LaneMask operator&(LaneMask a, LaneMask b) { return {_mm_and_ps(a.bits, b.bits)}; }
inline LaneMask operator|(LaneMask a, LaneMask b) { return {_mm_or_ps(a.bits, b.bits)}; }

// -1 in the lanes of the mask, 0 in the others.
inline Int32x4 as_int32(LaneMask mask) { return {_mm_castps_si128(mask.bits)}; }
// The lanes whose value is odd.
inline LaneMask odd_lanes(Int32x4 v) {
    const __m128i one = _mm_set1_epi32(1);
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v.v, one), one))};
}
inline Int32x4 select(LaneMask mask, Int32x4 a, Int32x4 b) {
    const __m128i bits = _mm_castps_si128(mask.bits);
    return {_mm_or_si128(_mm_and_si128(bits, a.v), _mm_andnot_si128(bits, b.v))};
}

// Conversions to 32 bits: towards zero, and in the current rounding mode; a value beyond
// 32 bits (or NaN) becomes INT32_MIN. And back to float.
inline Int32x4 truncate_to_int32(FloatLanes v) { return {_mm_cvttps_epi32(v.v)}; }
inline Int32x4 convert_to_int32(FloatLanes v) { return {_mm_cvtps_epi32(v.v)}; }
inline FloatLanes to_float(Int32x4 v) { return _mm_cvtepi32_ps(v.v); }

// Whether conversions round to nearest, ties to even (the default mode).
inline bool rounding_to_nearest() { return (_mm_getcsr() & 0x6000) == 0; }

#else

struct LaneMask {
    bool bits;
};

struct FloatLanes {
    static constexpr int32_t kCount = 1;
    float v;

    FloatLanes() = default;
    FloatLanes(float value) : v(value) {}

    static FloatLanes load(const float* p) { return *p; }
    static FloatLanes load_aligned(const float* p) { return *p; }
    static LaneMask below(int32_t first, int32_t limit) { return {first < limit}; }
    static LaneMask odd(int32_t first) { return {(first & 1) != 0}; }
};

inline FloatLanes operator+(FloatLanes a, FloatLanes b) { return a.v + b.v; }
inline FloatLanes operator-(FloatLanes a, FloatLanes b) { return a.v - b.v; }
inline FloatLanes operator*(FloatLanes a, FloatLanes b) { return a.v * b.v; }
inline FloatLanes& operator+=(FloatLanes& a, FloatLanes b) { return a = a + b; }

inline bool any_lane(LaneMask mask) { return mask.bits; }
inline FloatLanes select(LaneMask mask, FloatLanes a, FloatLanes b) { return mask.bits ? a : b; }
inline FloatLanes negate_where(LaneMask mask, FloatLanes v) { return mask.bits ? -v.v : v.v; }

inline void load_rows_of_18(const float* rows, FloatLanes* v) {
    for (int32_t k = 0; k < 18; ++k) v[k] = rows[k];
}
inline FloatLanes load_lanes(const float* p) { return FloatLanes::load(p); }
inline void store_lanes(float* p, FloatLanes v) { *p = v.v; }
inline void store_lanes_where(LaneMask mask, float* p, FloatLanes v) {
    if (mask.bits) *p = v.v;
}
inline FloatLanes reversed(FloatLanes v) { return v; }

inline FloatLanes larger(FloatLanes a, FloatLanes b) { return a.v > b.v ? a : b; }
inline FloatLanes smaller(FloatLanes a, FloatLanes b) { return a.v < b.v ? a : b; }
inline FloatLanes magnitude(FloatLanes v) { return std::fabs(v.v); }
inline FloatLanes only_where(LaneMask mask, FloatLanes v) { return mask.bits ? v : FloatLanes(0.0f); }
inline float largest_lane(FloatLanes v) { return v.v; }
inline void store_int16(int16_t* p, FloatLanes v) { *p = static_cast<int16_t>(v.v); }
inline void store_int16_where(LaneMask mask, int16_t* p, FloatLanes v) {
    if (mask.bits) store_int16(p, v);
}

#endif

}  // namespace zau
