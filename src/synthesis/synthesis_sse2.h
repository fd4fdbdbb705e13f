// The polyphase synthesis slot in SSE2 intrinsics, bit for bit the plain integer form. The plain
// code keeps the DCT's butterfly values in 32 bits; here they are computed in 16-bit lanes,
// which gives the same values whenever every one of them fits in 16 bits (almost every slot).
// Each butterfly is therefore also checked, and a slot in which one leaves the 16-bit range is
// handed to the plain code instead. The matrix products and the windowing sum each pair of
// adjacent products with _mm_madd_epi16 exactly as the plain code sums them. The DCT's pieces
// and the V vector are inline here because the AVX2 variant reuses them.
#pragma once

#include <cstdint>

#include "synthesis/synthesis_ring.h"
#include "synthesis/synthesis_simd_tables.h"

#if defined(__SSE2__)
#define ZAU_SYNTHESIS_SSE2 1
#include <emmintrin.h>
// Inlined into the AVX2 variant too, whose target is a superset of this baseline.
#define ZAU_SSE2_INLINE inline __attribute__((always_inline))
#else
#define ZAU_SYNTHESIS_SSE2 0
#endif

namespace zau {

#if ZAU_SYNTHESIS_SSE2

void synthesize_slot_sse2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);

namespace sse2 {

ZAU_SSE2_INLINE __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
ZAU_SSE2_INLINE void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Lane i gets lane 7 - i.
ZAU_SSE2_INLINE __m128i reverse(__m128i v) {
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// Eight 32-bit values of two registers to 16 bits, saturated; `overflow` becomes nonzero if a
// value did not fit. A value fits exactly when adding 2^15 (mod 2^32) leaves it in 0..65535,
// that is with its upper 16 bits clear.
ZAU_SSE2_INLINE __m128i pack_checked(__m128i lo, __m128i hi, __m128i* overflow) {
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i biased = _mm_or_si128(_mm_add_epi32(lo, bias), _mm_add_epi32(hi, bias));
    *overflow = _mm_or_si128(*overflow, _mm_srli_epi32(biased, 16));
    return _mm_packs_epi32(lo, hi);
}

// a + b and a - b in 16 bits, flagging in `overflow` the lanes whose result does not fit.
ZAU_SSE2_INLINE __m128i add_checked(__m128i a, __m128i b, __m128i* overflow) {
    const __m128i sum = _mm_adds_epi16(a, b);
    *overflow = _mm_or_si128(*overflow, _mm_xor_si128(sum, _mm_add_epi16(a, b)));
    return sum;
}
ZAU_SSE2_INLINE __m128i sub_checked(__m128i a, __m128i b, __m128i* overflow) {
    const __m128i difference = _mm_subs_epi16(a, b);
    *overflow = _mm_or_si128(*overflow, _mm_xor_si128(difference, _mm_sub_epi16(a, b)));
    return difference;
}

// sat16((a + 256) >> 9) for the eight 32-bit values of lo and hi.
ZAU_SSE2_INLINE __m128i round_to_y(__m128i lo, __m128i hi) {
    const __m128i half = _mm_set1_epi32(256);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, half), 9), _mm_srai_epi32(_mm_add_epi32(hi, half), 9));
}

// A vector of eight 32-bit values in two registers, lanes 0..3 and 4..7.
struct Wide {
    __m128i lo, hi;
};

// A[m] = sum over p of (pair p of g against pair p of row m) >> 6, m = 0..7. The one pair sum
// beyond 32 bits, 2^31 (two values -32768 against row 0 of M2, the only row with -32768),
// comes out of the multiply-add as 0x80000000; with `exact_row0` set it is shifted as 2^31.
template <int P>
ZAU_SSE2_INLINE void accumulate_pair(__m128i g, const int16_t* pairs, bool exact_row0, Wide* acc) {
    const __m128i gp = _mm_shuffle_epi32(g, _MM_SHUFFLE(P, P, P, P));
    const __m128i lo = _mm_madd_epi16(gp, load(pairs));
    const __m128i hi = _mm_madd_epi16(gp, load(pairs + 8));
    __m128i lo_shifted = _mm_srai_epi32(lo, 6);
    if (exact_row0) {
        const __m128i wrapped = _mm_cmpeq_epi32(lo, _mm_set1_epi32(INT32_MIN));
        lo_shifted = _mm_add_epi32(lo_shifted, _mm_and_si128(wrapped, _mm_set1_epi32(1 << 26)));
    }
    acc->lo = _mm_add_epi32(acc->lo, lo_shifted);
    acc->hi = _mm_add_epi32(acc->hi, _mm_srai_epi32(hi, 6));
}

ZAU_SSE2_INLINE Wide matrix_product(__m128i g, const int16_t (*pairs)[16], bool exact_row0) {
    Wide acc{_mm_setzero_si128(), _mm_setzero_si128()};
    accumulate_pair<0>(g, pairs[0], exact_row0, &acc);
    accumulate_pair<1>(g, pairs[1], exact_row0, &acc);
    accumulate_pair<2>(g, pairs[2], exact_row0, &acc);
    accumulate_pair<3>(g, pairs[3], exact_row0, &acc);
    return acc;
}

// The four vectors of the DCT's second butterfly stage, which the matrix products turn into Y,
// and whether some butterfly value left the 16-bit range (then they are not the plain code's).
struct Butterflies {
    __m128i c, d, e, f;
    bool overflow;
};

// Stages 1 and 2 of the fast DCT of the samples, with x[count..31] taken as 0.
ZAU_SSE2_INLINE Butterflies butterflies(const int16_t* samples, int32_t count, const SynthesisSimdTables& tables) {
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(count < 0 ? 0 : (count > 32 ? 32 : count)));
    __m128i x[4];
    for (int32_t k = 0; k < 4; ++k) {
        const int16_t b = static_cast<int16_t>(8 * k);
        const __m128i index = _mm_setr_epi16(b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7);
        x[k] = _mm_and_si128(load(samples + 8 * k), _mm_cmpgt_epi16(limit, index));
    }
    __m128i overflow = _mm_setzero_si128();

    // Stage 1: b[i] = x[i] + x[31 - i]; b'[i] = (v K_i + 2^(s_i - 1)) >> s_i with
    // v = x[i] - x[31 - i], the rounding term riding in the multiply-add beside v x K_i;
    // s_i is 15 for i = 0..7, 14 for i = 8..11 and 13 for i = 12..15; then b'[15] x 3.
    const __m128i r3 = reverse(x[3]);
    const __m128i r2 = reverse(x[2]);
    const __m128i b_lo = add_checked(x[0], r3, &overflow);
    const __m128i b_hi = add_checked(x[1], r2, &overflow);
    const __m128i v_lo = sub_checked(x[0], r3, &overflow);
    const __m128i v_hi = sub_checked(x[1], r2, &overflow);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i p0 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(v_lo, one), load(tables.stage1)), 15);
    const __m128i p1 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(v_lo, one), load(tables.stage1 + 8)), 15);
    const __m128i p2 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(v_hi, one), load(tables.stage1 + 16)), 14);
    __m128i p3 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(v_hi, one), load(tables.stage1 + 24)), 13);
    p3 = _mm_add_epi32(p3, _mm_slli_epi32(_mm_and_si128(p3, _mm_setr_epi32(0, 0, 0, -1)), 1));
    // |k_i| < 1 for i < 8: those products always fit in 16 bits.
    const __m128i bp_lo = _mm_packs_epi32(p0, p1);
    const __m128i bp_hi = pack_checked(p2, p3, &overflow);

    // Stage 2.
    const __m128i rb = reverse(b_hi);
    const __m128i rbp = reverse(bp_hi);
    const __m128i c = add_checked(b_lo, rb, &overflow);
    const __m128i d = sub_checked(b_lo, rb, &overflow);
    const __m128i e = add_checked(bp_lo, rbp, &overflow);
    const __m128i f = sub_checked(bp_lo, rbp, &overflow);
    const bool any_overflow = _mm_movemask_epi8(_mm_cmpeq_epi8(overflow, _mm_setzero_si128())) != 0xFFFF;
    return {c, d, e, f, any_overflow};
}

// Y[k] = -(sum over n of x[n] cos((2n + 1) k pi / 64)), k = 0..31, as y[0..3] (8 values each),
// from the matrix products A_c, A_d (M2, M4) and A_e, A_f (M2, M4): Y[4m] from A_c, Y[4m + 2]
// from A_d, Y[4m + 1] from A_e[m] + A_f[m], Y[4m + 3] from A_e[m + 1] + A_f[m] with A_e[8] = 0.
ZAU_SSE2_INLINE void recombine(const Wide& ac, const Wide& ad, const Wide& ae, const Wide& af, __m128i* y) {
    const __m128i y0 = round_to_y(ac.lo, ac.hi);
    const __m128i y2 = round_to_y(ad.lo, ad.hi);
    const __m128i y1 = round_to_y(_mm_add_epi32(ae.lo, af.lo), _mm_add_epi32(ae.hi, af.hi));
    const __m128i ae_next_lo = _mm_or_si128(_mm_srli_si128(ae.lo, 4), _mm_slli_si128(ae.hi, 12));
    const __m128i ae_next_hi = _mm_srli_si128(ae.hi, 4);
    const __m128i y3 = round_to_y(_mm_add_epi32(ae_next_lo, af.lo), _mm_add_epi32(ae_next_hi, af.hi));

    const __m128i y01_lo = _mm_unpacklo_epi16(y0, y1);
    const __m128i y01_hi = _mm_unpackhi_epi16(y0, y1);
    const __m128i y23_lo = _mm_unpacklo_epi16(y2, y3);
    const __m128i y23_hi = _mm_unpackhi_epi16(y2, y3);
    y[0] = _mm_unpacklo_epi32(y01_lo, y23_lo);
    y[1] = _mm_unpackhi_epi32(y01_lo, y23_lo);
    y[2] = _mm_unpacklo_epi32(y01_hi, y23_hi);
    y[3] = _mm_unpackhi_epi32(y01_hi, y23_hi);
}

// The new V vector from Y, eight registers of eight values: V[0..15] = -Y[16..31] (saturated),
// V[16] = 0, V[17..47] = Y[31..1], V[48..63] = Y[0..15].
ZAU_SSE2_INLINE void v_vector(const __m128i* y, __m128i* v) {
    const __m128i zero = _mm_setzero_si128();
    v[0] = _mm_subs_epi16(zero, y[2]);
    v[1] = _mm_subs_epi16(zero, y[3]);
    // z = Y[1..31] followed by 0; V[16 + k] = z[31 - k].
    const __m128i z0 = _mm_or_si128(_mm_srli_si128(y[0], 2), _mm_slli_si128(y[1], 14));
    const __m128i z1 = _mm_or_si128(_mm_srli_si128(y[1], 2), _mm_slli_si128(y[2], 14));
    const __m128i z2 = _mm_or_si128(_mm_srli_si128(y[2], 2), _mm_slli_si128(y[3], 14));
    const __m128i z3 = _mm_srli_si128(y[3], 2);
    v[2] = reverse(z3);
    v[3] = reverse(z2);
    v[4] = reverse(z1);
    v[5] = reverse(z0);
    v[6] = y[0];
    v[7] = y[1];
}

}  // namespace sse2

#endif  // ZAU_SYNTHESIS_SSE2

}  // namespace zau
