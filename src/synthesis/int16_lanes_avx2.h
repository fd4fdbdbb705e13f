// The 256-bit lanes of AVX2: Int16Lanes<16> and Int32Lanes<8>, two blocks per register, with
// the operations of int16_lanes.h. They carry per-function target attributes, so the library
// stays baseline; run them only where the CPU reports AVX2. Code written over the lane types
// is compiled for AVX2 between ZAU_AVX2_BEGIN and ZAU_AVX2_END, which give every function
// defined there the same target.
#pragma once

#include <cstdint>

#include "synthesis/int16_lanes.h"

#if ZAU_INT16_LANES && (defined(__GNUC__) || defined(__clang__))
// Gives the lane types and their operations a 256-bit form, so that templates over the lane count
// run on AVX2 unchanged. The unpack, shuffle, multiply-add and pack instructions work inside each
// 128-bit block, so an operation either keeps that per-block order or adds a permute across blocks
// to reach memory order. Callers must pair them to match: pack_saturated rejoins what
// interleave_low and interleave_high split, while sums made from consecutive loads need
// pack_saturated_in_order. Where the condition above fails, the macro is 0 and no type is
// declared.
#define ZAU_INT16_LANES_AVX2 1
#include <immintrin.h>
#define ZAU_AVX2 __attribute__((target("avx2")))
#define ZAU_AVX2_INLINE ZAU_AVX2 ZAU_LANES_INLINE
#if defined(__clang__)
// Each BEGIN needs its END, or the target spreads to the functions that follow. Headers belong
// before BEGIN for the same reason.
#define ZAU_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ZAU_AVX2_END _Pragma("clang attribute pop")
#else
#define ZAU_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ZAU_AVX2_END _Pragma("GCC pop_options")
#endif
#else
#define ZAU_INT16_LANES_AVX2 0
#endif

namespace zau {

#if ZAU_INT16_LANES_AVX2

template <>
struct Int16Lanes<16> {
    static constexpr int32_t kCount = 16;
    __m256i v;

    static ZAU_AVX2_INLINE Int16Lanes load(const int16_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
    // p must be a multiple of 32 bytes, or the load faults; load has no such rule.
    static ZAU_AVX2_INLINE Int16Lanes load_aligned(const int16_t* p) {
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p))};
    }
    static ZAU_AVX2_INLINE Int16Lanes zero() { return {_mm256_setzero_si256()}; }
    static ZAU_AVX2_INLINE Int16Lanes splat(int16_t value) { return {_mm256_set1_epi16(value)}; }
    // Mask with all bits set in lane j where first + j < limit. With first = 16 and limit = 20,
    // lanes 0 to 3 are set and the other twelve are 0. Both arguments and first + 15 must fit in
    // 16 bits.
    static ZAU_AVX2_INLINE Int16Lanes below(int32_t first, int32_t limit) {
        const __m256i index = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(first)),
                                               _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        return {_mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(limit)), index)};
    }
    static ZAU_AVX2_INLINE Int16Lanes from_blocks(const Int16Lanes<8>* blocks) {
        // The intrinsic takes the upper half first, hence blocks[1] before blocks[0].
        return {_mm256_set_m128i(blocks[1].v, blocks[0].v)};
    }
};

template <>
struct Int32Lanes<8> {
    static constexpr int32_t kCount = 8;
    __m256i v;

    static ZAU_AVX2_INLINE Int32Lanes zero() { return {_mm256_setzero_si256()}; }
    static ZAU_AVX2_INLINE Int32Lanes splat(int32_t value) { return {_mm256_set1_epi32(value)}; }
    // Mask for lane 7 alone, which lets one item of a register be changed by an addition and no
    // branch.
    static ZAU_AVX2_INLINE Int32Lanes only_last() { return {_mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, -1)}; }
};

using Int16x16 = Int16Lanes<16>;
using Int32x8 = Int32Lanes<8>;

ZAU_AVX2_INLINE void store(int16_t* p, Int16x16 a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v); }
// a[0], b[0], a[1], b[1], ..., a[15], b[15] at p.
ZAU_AVX2_INLINE void store_interleaved(int16_t* p, Int16x16 a, Int16x16 b) {
    // The unpacks work per block: low holds the pairs 0..3 and 8..11, high the pairs 4..7 and
    // 12..15. Selector 0x20 then joins the two lower blocks (pairs 0..7), and 0x31 the two upper
    // ones (pairs 8..15).
    const __m256i low = _mm256_unpacklo_epi16(a.v, b.v);
    const __m256i high = _mm256_unpackhi_epi16(a.v, b.v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_permute2x128_si256(low, high, 0x31));
}

ZAU_AVX2_INLINE Int16x16 operator&(Int16x16 a, Int16x16 b) { return {_mm256_and_si256(a.v, b.v)}; }

// Clamping instead of wrapping leaves an overflow at exactly -32768 or 32767, where reaches_limits
// can find it.
ZAU_AVX2_INLINE Int16x16 add_saturated(Int16x16 a, Int16x16 b) { return {_mm256_adds_epi16(a.v, b.v)}; }
ZAU_AVX2_INLINE Int16x16 sub_saturated(Int16x16 a, Int16x16 b) { return {_mm256_subs_epi16(a.v, b.v)}; }

// Folds a into a running range per lane, so low and high must be set before the first call.
ZAU_AVX2_INLINE void widen_range(Int16x16 a, Int16x16* low, Int16x16* high) {
    low->v = _mm256_min_epi16(low->v, a.v);
    high->v = _mm256_max_epi16(high->v, a.v);
}
ZAU_AVX2_INLINE bool reaches_limits(Int16x16 low, Int16x16 high) {
    const __m256i at_limits = _mm256_or_si256(_mm256_cmpeq_epi16(low.v, _mm256_set1_epi16(INT16_MIN)),
                                              _mm256_cmpeq_epi16(high.v, _mm256_set1_epi16(INT16_MAX)));
    // testz gives 1 only when no bit is set, so 0 means that at least one lane touched a limit,
    // clipped or exact.
    return _mm256_testz_si256(at_limits, at_limits) == 0;
}

// Lane j gets lane 7 - j within each block.
ZAU_AVX2_INLINE Int16x16 reverse_blocks(Int16x16 a) {
    // Bytes move in pairs (14, 15, then 12, 13), which keeps the byte order within each value.
    const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9, 6,
                                           7, 4, 5, 2, 3, 0, 1);
    return {_mm256_shuffle_epi8(a.v, order)};
}
// Lane j gets lane 15 - j.
ZAU_AVX2_INLINE Int16x16 reverse(Int16x16 a) { return {_mm256_permute4x64_epi64(reverse_blocks(a).v, _MM_SHUFFLE(1, 0, 3, 2))}; }

// Per block: a[0..3] with b[0..3], then a[8..11] with b[8..11].
ZAU_AVX2_INLINE Int16x16 interleave_low(Int16x16 a, Int16x16 b) { return {_mm256_unpacklo_epi16(a.v, b.v)}; }
ZAU_AVX2_INLINE Int16x16 interleave_high(Int16x16 a, Int16x16 b) { return {_mm256_unpackhi_epi16(a.v, b.v)}; }

// P (0..3) picks lanes 2P and 2P + 1 of each block and repeats them across that block; the blocks
// do not mix.
template <int P>
ZAU_AVX2_INLINE Int16x16 broadcast_pair(Int16x16 a) {
    return {_mm256_shuffle_epi32(a.v, _MM_SHUFFLE(P, P, P, P))};
}

// A pair sum wraps only when all four factors are -32768, since 2^31 does not fit.
ZAU_AVX2_INLINE Int32x8 multiply_add(Int16x16 a, Int16x16 b) { return {_mm256_madd_epi16(a.v, b.v)}; }

ZAU_AVX2_INLINE Int16x16 pack_saturated(Int32x8 lo, Int32x8 hi) { return {_mm256_packs_epi32(lo.v, hi.v)}; }
// The pack yields lo[0..3], hi[0..3], lo[4..7], hi[4..7]; swapping the middle two quarters gives
// lo[0..7], hi[0..7].
ZAU_AVX2_INLINE Int16x16 pack_saturated_in_order(Int32x8 lo, Int32x8 hi) {
    return {_mm256_permute4x64_epi64(_mm256_packs_epi32(lo.v, hi.v), _MM_SHUFFLE(3, 1, 2, 0))};
}

ZAU_AVX2_INLINE Int32x8 operator+(Int32x8 a, Int32x8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
ZAU_AVX2_INLINE Int32x8 operator&(Int32x8 a, Int32x8 b) { return {_mm256_and_si256(a.v, b.v)}; }

// Arithmetic shift, so it rounds down: -1 shifted by 6 stays -1.
template <int Shift>
ZAU_AVX2_INLINE Int32x8 shift_right(Int32x8 a) {
    return {_mm256_srai_epi32(a.v, Shift)};
}
template <int Shift>
ZAU_AVX2_INLINE Int32x8 shift_left(Int32x8 a) {
    return {_mm256_slli_epi32(a.v, Shift)};
}
// counts holds one shift per block: counts[0] for lanes 0..3, counts[1] for lanes 4..7.
ZAU_AVX2_INLINE Int32x8 shift_right_blocks(Int32x8 a, const int32_t* counts) {
    const int32_t c0 = counts[0];
    const int32_t c1 = counts[1];
    return {_mm256_srav_epi32(a.v, _mm256_setr_epi32(c0, c0, c0, c0, c1, c1, c1, c1))};
}

// Emits no instruction, but makes the compiler have the value in a vector register here and treat
// it as changed, so sums are not regrouped across this point.
ZAU_AVX2_INLINE void hold(Int32x8& a) { __asm__("" : "+x"(a.v)); }

template <int K>
ZAU_AVX2_INLINE Int32x4 block(Int32x8 a) {
    static_assert(K == 0 || K == 1, "two blocks");
    if constexpr (K == 0) {
        return {_mm256_castsi256_si128(a.v)};
    } else {
        return {_mm256_extracti128_si256(a.v, 1)};
    }
}

// a and b are vectors of 16 values in one register each; `first` gets a[0..7] then b[0..7],
// `second` a[8..15] then b[8..15].
ZAU_AVX2_INLINE void split_halves(const Int16x16* a, const Int16x16* b, Int16x16* first, Int16x16* second) {
    first[0] = {_mm256_permute2x128_si256(a[0].v, b[0].v, 0x20)};
    second[0] = {_mm256_permute2x128_si256(a[0].v, b[0].v, 0x31)};
}

#endif  // ZAU_INT16_LANES_AVX2

}  // namespace zau
