// Int16Lanes<N>: N signed 16-bit values computed alike, and Int32Lanes<N> for their 32-bit
// pair sums, so that the fixed-point synthesis is written once for every register width. The
// lanes come in blocks of eight (of four for Int32Lanes): the operations that pair, pack or
// reverse lanes work block by block, as the registers do, unless they say otherwise.
//
// This header has the 128-bit lanes of SSE2 (Int16Lanes<8>, Int32Lanes<4>), available on every
// x86 build; int16_lanes_avx2.h adds the 256-bit ones. Every operation is forced inline, so
// that code instantiated for a wider target never leaves a copy of its own behind.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#define ZAU_INT16_LANES 1
#include <emmintrin.h>
#define ZAU_LANES_INLINE inline __attribute__((always_inline))
// Before a loop over a few registers: unrolled whole, so that they stay in registers.
#define ZAU_UNROLLED _Pragma("GCC unroll 8")
#else
#define ZAU_INT16_LANES 0
#endif

namespace zau {

template <int N>
struct Int16Lanes;
template <int N>
struct Int32Lanes;

#if ZAU_INT16_LANES

template <>
struct Int16Lanes<8> {
    static constexpr int32_t kCount = 8;
    __m128i v;

    static ZAU_LANES_INLINE Int16Lanes load(const int16_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
    // p aligned to the register's size, so that the load may fold into the operation using it.
    static ZAU_LANES_INLINE Int16Lanes load_aligned(const int16_t* p) {
        return {_mm_load_si128(reinterpret_cast<const __m128i*>(p))};
    }
    static ZAU_LANES_INLINE Int16Lanes zero() { return {_mm_setzero_si128()}; }
    static ZAU_LANES_INLINE Int16Lanes splat(int16_t value) { return {_mm_set1_epi16(value)}; }
    // -1 in the lanes j with first + j < limit, 0 in the others (first, limit within 16 bits).
    static ZAU_LANES_INLINE Int16Lanes below(int32_t first, int32_t limit) {
        const __m128i index = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(first)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        return {_mm_cmpgt_epi16(_mm_set1_epi16(static_cast<int16_t>(limit)), index)};
    }
    // The register made of consecutive blocks (here the one block).
    static ZAU_LANES_INLINE Int16Lanes from_blocks(const Int16Lanes* blocks) { return blocks[0]; }
};

template <>
struct Int32Lanes<4> {
    static constexpr int32_t kCount = 4;
    __m128i v;

    static ZAU_LANES_INLINE Int32Lanes zero() { return {_mm_setzero_si128()}; }
    static ZAU_LANES_INLINE Int32Lanes splat(int32_t value) { return {_mm_set1_epi32(value)}; }
    // All bits set in the last lane, 0 in the others.
    static ZAU_LANES_INLINE Int32Lanes only_last() { return {_mm_setr_epi32(0, 0, 0, -1)}; }
};

using Int16x8 = Int16Lanes<8>;
using Int32x4 = Int32Lanes<4>;

ZAU_LANES_INLINE void store(int16_t* p, Int16x8 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }
// a[0], b[0], a[1], b[1], ..., a[7], b[7] at p.
ZAU_LANES_INLINE void store_interleaved(int16_t* p, Int16x8 a, Int16x8 b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(a.v, b.v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi16(a.v, b.v));
}

ZAU_LANES_INLINE Int16x8 operator&(Int16x8 a, Int16x8 b) { return {_mm_and_si128(a.v, b.v)}; }
// a - b, wrapping.
ZAU_LANES_INLINE Int16x8 operator-(Int16x8 a, Int16x8 b) { return {_mm_sub_epi16(a.v, b.v)}; }

// a + b and a - b saturated to 16 bits.
ZAU_LANES_INLINE Int16x8 add_saturated(Int16x8 a, Int16x8 b) { return {_mm_adds_epi16(a.v, b.v)}; }
ZAU_LANES_INLINE Int16x8 sub_saturated(Int16x8 a, Int16x8 b) { return {_mm_subs_epi16(a.v, b.v)}; }

// The running range of values, lane by lane: low and high become the minimum and maximum of
// themselves and a.
ZAU_LANES_INLINE void widen_range(Int16x8 a, Int16x8* low, Int16x8* high) {
    low->v = _mm_min_epi16(low->v, a.v);
    high->v = _mm_max_epi16(high->v, a.v);
}
// Whether a lane of the range reaches an end of the 16-bit range: low -32768 or high 32767.
ZAU_LANES_INLINE bool reaches_limits(Int16x8 low, Int16x8 high) {
    const __m128i at_limits =
        _mm_or_si128(_mm_cmpeq_epi16(low.v, _mm_set1_epi16(INT16_MIN)), _mm_cmpeq_epi16(high.v, _mm_set1_epi16(INT16_MAX)));
    return _mm_movemask_epi8(at_limits) != 0;
}

// -a, saturated: -(-32768) is 32767.
ZAU_LANES_INLINE Int16x8 negate_saturated(Int16x8 a) { return {_mm_subs_epi16(_mm_setzero_si128(), a.v)}; }

// Lane j gets lane 7 - j: the whole register, and so each block.
ZAU_LANES_INLINE Int16x8 reverse(Int16x8 a) {
    __m128i v = _mm_shuffle_epi32(a.v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return {_mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1))};
}
ZAU_LANES_INLINE Int16x8 reverse_blocks(Int16x8 a) { return reverse(a); }

// Lanes 1..7 of a, then lane 0 of b.
ZAU_LANES_INLINE Int16x8 next_lanes(Int16x8 a, Int16x8 b) {
    return {_mm_or_si128(_mm_srli_si128(a.v, 2), _mm_slli_si128(b.v, 14))};
}

// a[0], b[0], a[1], b[1], ... from the lower (interleave_low) or upper half of each block.
ZAU_LANES_INLINE Int16x8 interleave_low(Int16x8 a, Int16x8 b) { return {_mm_unpacklo_epi16(a.v, b.v)}; }
ZAU_LANES_INLINE Int16x8 interleave_high(Int16x8 a, Int16x8 b) { return {_mm_unpackhi_epi16(a.v, b.v)}; }
// The same with lane pairs in place of lanes.
ZAU_LANES_INLINE Int16x8 interleave_pairs_low(Int16x8 a, Int16x8 b) { return {_mm_unpacklo_epi32(a.v, b.v)}; }
ZAU_LANES_INLINE Int16x8 interleave_pairs_high(Int16x8 a, Int16x8 b) { return {_mm_unpackhi_epi32(a.v, b.v)}; }

// In each block, lane pair P (lanes 2P, 2P + 1) repeated in every pair.
template <int P>
ZAU_LANES_INLINE Int16x8 broadcast_pair(Int16x8 a) {
    return {_mm_shuffle_epi32(a.v, _MM_SHUFFLE(P, P, P, P))};
}

// Lane j: a[2j] b[2j] + a[2j + 1] b[2j + 1], exact except for the one sum of 2^31 (all four
// values -32768), which wraps to INT32_MIN.
ZAU_LANES_INLINE Int32x4 multiply_add(Int16x8 a, Int16x8 b) { return {_mm_madd_epi16(a.v, b.v)}; }

// Each block: the lanes of lo, then those of hi, saturated to 16 bits.
ZAU_LANES_INLINE Int16x8 pack_saturated(Int32x4 lo, Int32x4 hi) { return {_mm_packs_epi32(lo.v, hi.v)}; }
// The lanes of lo, then those of hi, saturated to 16 bits (the whole register, not by blocks).
ZAU_LANES_INLINE Int16x8 pack_saturated_in_order(Int32x4 lo, Int32x4 hi) { return pack_saturated(lo, hi); }

ZAU_LANES_INLINE Int32x4 operator+(Int32x4 a, Int32x4 b) { return {_mm_add_epi32(a.v, b.v)}; }
ZAU_LANES_INLINE Int32x4 operator-(Int32x4 a, Int32x4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
ZAU_LANES_INLINE Int32x4 operator&(Int32x4 a, Int32x4 b) { return {_mm_and_si128(a.v, b.v)}; }

// All bits set in the lanes where a is greater than b.
ZAU_LANES_INLINE Int32x4 greater(Int32x4 a, Int32x4 b) { return {_mm_cmpgt_epi32(a.v, b.v)}; }

template <int Shift>
ZAU_LANES_INLINE Int32x4 shift_right(Int32x4 a) {
    return {_mm_srai_epi32(a.v, Shift)};
}
template <int Shift>
ZAU_LANES_INLINE Int32x4 shift_left(Int32x4 a) {
    return {_mm_slli_epi32(a.v, Shift)};
}
// Arithmetic shift right of block k by counts[k] (here the one block).
ZAU_LANES_INLINE Int32x4 shift_right_blocks(Int32x4 a, const int32_t* counts) {
    return {_mm_sra_epi32(a.v, _mm_cvtsi32_si128(counts[0]))};
}

// a as it is here, held in a register: the compiler may not regroup the sums that made it
// with later ones (which, done as a tree, keeps every term live at once and spills on i386).
ZAU_LANES_INLINE void hold(Int32x4& a) { __asm__("" : "+x"(a.v)); }

// Lanes 1..3 of a, then lane 0 of b.
ZAU_LANES_INLINE Int32x4 next_lanes(Int32x4 a, Int32x4 b) {
    return {_mm_or_si128(_mm_srli_si128(a.v, 4), _mm_slli_si128(b.v, 12))};
}

// Block K of the lanes (here the one block).
template <int K>
ZAU_LANES_INLINE Int32x4 block(Int32x4 a) {
    static_assert(K == 0, "one block");
    return a;
}

// a and b are vectors of 16 values in two registers; `first` gets a[0..7] then b[0..7],
// `second` a[8..15] then b[8..15].
ZAU_LANES_INLINE void split_halves(const Int16x8* a, const Int16x8* b, Int16x8* first, Int16x8* second) {
    first[0] = a[0];
    first[1] = b[0];
    second[0] = a[1];
    second[1] = b[1];
}

#endif  // ZAU_INT16_LANES

}  // namespace zau
