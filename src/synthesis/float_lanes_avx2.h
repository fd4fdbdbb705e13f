// FloatLanes8: eight single-precision lanes of AVX2 with the operations of float_lanes.h, each
// lane computed exactly as float. Every operation carries the AVX2 target and is forced inline,
// so the library stays baseline; run code over them only where the CPU reports AVX2.
#pragma once

#include <cstdint>

#include "synthesis/float_lanes.h"
#include "synthesis/int16_lanes_avx2.h"

#define ZAU_FLOAT_LANES_AVX2 ZAU_INT16_LANES_AVX2

namespace zau {

#if ZAU_FLOAT_LANES_AVX2

struct LaneMask8 {
    __m256 bits;
};

struct FloatLanes8 {
    static constexpr int32_t kCount = 8;
    __m256 v;

    FloatLanes8() = default;
    ZAU_AVX2_INLINE FloatLanes8(__m256 value) : v(value) {}
    ZAU_AVX2_INLINE FloatLanes8(float value) : v(_mm256_set1_ps(value)) {}  // the same value in every lane

    static ZAU_AVX2_INLINE FloatLanes8 load(const float* p) { return _mm256_loadu_ps(p); }
    static ZAU_AVX2_INLINE FloatLanes8 load_aligned(const float* p) { return _mm256_load_ps(p); }

    // Lanes whose item first + j is below limit.
    static ZAU_AVX2_INLINE LaneMask8 below(int32_t first, int32_t limit) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return {_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(limit), index))};
    }

    // Lanes whose item first + j is odd.
    static ZAU_AVX2_INLINE LaneMask8 odd(int32_t first) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i one = _mm256_set1_epi32(1);
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(index, one), one))};
    }
};

ZAU_AVX2_INLINE FloatLanes8 operator+(FloatLanes8 a, FloatLanes8 b) { return _mm256_add_ps(a.v, b.v); }
ZAU_AVX2_INLINE FloatLanes8 operator-(FloatLanes8 a, FloatLanes8 b) { return _mm256_sub_ps(a.v, b.v); }
ZAU_AVX2_INLINE FloatLanes8 operator*(FloatLanes8 a, FloatLanes8 b) { return _mm256_mul_ps(a.v, b.v); }
ZAU_AVX2_INLINE FloatLanes8& operator+=(FloatLanes8& a, FloatLanes8 b) { return a = a + b; }

ZAU_AVX2_INLINE bool any_lane(LaneMask8 mask) { return _mm256_movemask_ps(mask.bits) != 0; }

// a in the lanes of the mask, b in the others.
ZAU_AVX2_INLINE FloatLanes8 select(LaneMask8 mask, FloatLanes8 a, FloatLanes8 b) { return _mm256_blendv_ps(b.v, a.v, mask.bits); }

// -v (the sign flipped, as float's negation) in the lanes of the mask.
ZAU_AVX2_INLINE FloatLanes8 negate_where(LaneMask8 mask, FloatLanes8 v) {
    return _mm256_xor_ps(v.v, _mm256_and_ps(mask.bits, _mm256_set1_ps(-0.0f)));
}

// Four columns of a 4 x 4 block in each half: column c of rows r[0..3] in the low half and of
// rows r[4..7] in the high half, from k on.
ZAU_AVX2_INLINE void transpose_four_columns(const float* const* r, int32_t k, FloatLanes8* v) {
    __m256 row[4];
    ZAU_UNROLLED
    for (int32_t j = 0; j < 4; ++j) {
        row[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r[j] + k)), _mm_loadu_ps(r[j + 4] + k), 1);
    }
    const __m256 ab_low = _mm256_unpacklo_ps(row[0], row[1]);
    const __m256 ab_high = _mm256_unpackhi_ps(row[0], row[1]);
    const __m256 cd_low = _mm256_unpacklo_ps(row[2], row[3]);
    const __m256 cd_high = _mm256_unpackhi_ps(row[2], row[3]);
    v[0] = _mm256_shuffle_ps(ab_low, cd_low, _MM_SHUFFLE(1, 0, 1, 0));
    v[1] = _mm256_shuffle_ps(ab_low, cd_low, _MM_SHUFFLE(3, 2, 3, 2));
    v[2] = _mm256_shuffle_ps(ab_high, cd_high, _MM_SHUFFLE(1, 0, 1, 0));
    v[3] = _mm256_shuffle_ps(ab_high, cd_high, _MM_SHUFFLE(3, 2, 3, 2));
}

// v[k], k = 0..17, lane j from rows[18 j + k]: eight rows of 18 values turned into columns.
ZAU_AVX2_INLINE void load_rows_of_18(const float* rows, FloatLanes8* v) {
    const float* r[8];
    ZAU_UNROLLED
    for (int32_t j = 0; j < 8; ++j) r[j] = rows + 18 * j;
    ZAU_UNROLLED
    for (int32_t k = 0; k < 16; k += 4) transpose_four_columns(r, k, v + k);
    // Values 16 and 17 of rows j and j + 1 interleaved, then the pairs of pairs.
    const __m128 zero = _mm_setzero_ps();
    __m128 pairs[4];
    ZAU_UNROLLED
    for (int32_t j = 0; j < 4; ++j) {
        pairs[j] = _mm_unpacklo_ps(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r[2 * j] + 16)),
                                   _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(r[2 * j + 1] + 16)));
    }
    v[16] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movelh_ps(pairs[0], pairs[1])), _mm_movelh_ps(pairs[2], pairs[3]), 1);
    v[17] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movehl_ps(pairs[1], pairs[0])), _mm_movehl_ps(pairs[3], pairs[2]), 1);
}

ZAU_AVX2_INLINE void store_lanes(float* p, FloatLanes8 v) { _mm256_storeu_ps(p, v.v); }

// p[j] = lane j in the lanes of the mask.
ZAU_AVX2_INLINE void store_lanes_where(LaneMask8 mask, float* p, FloatLanes8 v) {
    _mm256_maskstore_ps(p, _mm256_castps_si256(mask.bits), v.v);
}

// Lane j gets lane 7 - j.
ZAU_AVX2_INLINE FloatLanes8 reversed(FloatLanes8 v) {
    return _mm256_permutevar8x32_ps(v.v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// a in the lanes where a > b, else b (so b where either is NaN).
ZAU_AVX2_INLINE FloatLanes8 larger(FloatLanes8 a, FloatLanes8 b) { return _mm256_max_ps(a.v, b.v); }
// a in the lanes where a < b, else b (so b where either is NaN).
ZAU_AVX2_INLINE FloatLanes8 smaller(FloatLanes8 a, FloatLanes8 b) { return _mm256_min_ps(a.v, b.v); }
// |v|: the sign bit cleared.
ZAU_AVX2_INLINE FloatLanes8 magnitude(FloatLanes8 v) {
    return _mm256_and_ps(v.v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
}
// v in the lanes of the mask, +0 in the others.
ZAU_AVX2_INLINE FloatLanes8 only_where(LaneMask8 mask, FloatLanes8 v) { return _mm256_and_ps(mask.bits, v.v); }

// The largest lane (none of them NaN).
ZAU_AVX2_INLINE float largest_lane(FloatLanes8 v) {
    return largest_lane(FloatLanes(_mm_max_ps(_mm256_castps256_ps128(v.v), _mm256_extractf128_ps(v.v, 1))));
}

// Whole numbers within 16 bits, stored as int16_t at p[0..7]; and those of the lanes of the mask
// alone (p[0..7] must all be inside the buffer).
ZAU_AVX2_INLINE __m128i packed_int16(FloatLanes8 v) {
    const __m256i whole = _mm256_cvttps_epi32(v.v);
    return _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
}
ZAU_AVX2_INLINE void store_int16(int16_t* p, FloatLanes8 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed_int16(v)); }
ZAU_AVX2_INLINE void store_int16_where(LaneMask8 mask, int16_t* p, FloatLanes8 v) {
    const __m256i bits = _mm256_castps_si256(mask.bits);
    const __m128i lanes = _mm_packs_epi32(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_blendv_epi8(old, packed_int16(v), lanes));
}

#endif  // ZAU_FLOAT_LANES_AVX2

}  // namespace zau
