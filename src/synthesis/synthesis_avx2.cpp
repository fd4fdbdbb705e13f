#include "synthesis/synthesis_avx2.h"

#if ZAU_SYNTHESIS_AVX2

#include "synthesis/polyphase.h"

namespace zau {

namespace {

ZAU_AVX2 inline __m256i load256(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

ZAU_AVX2 inline __m256i broadcast128(const int16_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Lane i gets lane 7 - i within each 128-bit half.
ZAU_AVX2 inline __m256i reverse_halves(__m256i v) {
    const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,
                                           14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_shuffle_epi8(v, order);
}

// Lane i gets lane 15 - i.
ZAU_AVX2 inline __m256i reverse16(__m256i v) { return _mm256_permute4x64_epi64(reverse_halves(v), _MM_SHUFFLE(1, 0, 3, 2)); }

// The butterflies of the SSE2 variant, both halves of each stage at once: [c | e] and [d | f].
struct Butterflies {
    __m256i ce, df;
    bool overflow;
};

ZAU_AVX2 inline Butterflies butterflies(const int16_t* samples, int32_t count, const SynthesisSimdTables& tables) {
    const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(count < 0 ? 0 : (count > 32 ? 32 : count)));
    const __m256i index = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i x0 = _mm256_and_si256(load256(samples), _mm256_cmpgt_epi16(limit, index));
    const __m256i x1 =
        _mm256_and_si256(load256(samples + 16), _mm256_cmpgt_epi16(limit, _mm256_add_epi16(index, _mm256_set1_epi16(16))));
    __m256i overflow = _mm256_setzero_si256();

    // Stage 1, i = 0..15: the unpacks hold i = 0..3 and 8..11, then 4..7 and 12..15, whose
    // shifts are 15 | 14 and 15 | 13; b'[15] (the last lane) is tripled.
    const __m256i reversed = reverse16(x1);
    const __m256i b = avx2::add_checked(x0, reversed, &overflow);
    const __m256i v = avx2::sub_checked(x0, reversed, &overflow);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i lo = _mm256_srav_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(v, one), load256(tables.stage1_avx2)),
                                         _mm256_setr_epi32(15, 15, 15, 15, 14, 14, 14, 14));
    __m256i hi = _mm256_srav_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(v, one), load256(tables.stage1_avx2 + 16)),
                                   _mm256_setr_epi32(15, 15, 15, 15, 13, 13, 13, 13));
    hi = _mm256_add_epi32(hi, _mm256_slli_epi32(_mm256_and_si256(hi, _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, -1)), 1));
    const __m256i bp = avx2::pack_checked(lo, hi, &overflow);

    // Stage 2: [b[0..7] | b'[0..7]] against [b[15..8] | b'[15..8]].
    const __m256i first = _mm256_permute2x128_si256(b, bp, 0x20);
    const __m256i second = reverse_halves(_mm256_permute2x128_si256(b, bp, 0x31));
    const __m256i ce = avx2::add_checked(first, second, &overflow);
    const __m256i df = avx2::sub_checked(first, second, &overflow);
    return {ce, df, _mm256_testz_si256(overflow, overflow) == 0};
}

// The matrix products of both halves: lane half h of the result holds A[m] of half h's
// vector, m = 0..3 in lo and 4..7 in hi; with `exact_row0` the one pair sum of 2^31 (row 0 of
// M2) is shifted as 2^31.
struct WidePair {
    __m256i lo, hi;
};

template <int P>
ZAU_AVX2 inline void accumulate_pair(__m256i g, const int16_t* pairs, bool exact_row0, WidePair* acc) {
    const __m256i gp = _mm256_shuffle_epi32(g, _MM_SHUFFLE(P, P, P, P));
    const __m256i lo = _mm256_madd_epi16(gp, broadcast128(pairs));
    const __m256i hi = _mm256_madd_epi16(gp, broadcast128(pairs + 8));
    __m256i lo_shifted = _mm256_srai_epi32(lo, 6);
    if (exact_row0) {
        const __m256i wrapped = _mm256_cmpeq_epi32(lo, _mm256_set1_epi32(INT32_MIN));
        lo_shifted = _mm256_add_epi32(lo_shifted, _mm256_and_si256(wrapped, _mm256_set1_epi32(1 << 26)));
    }
    acc->lo = _mm256_add_epi32(acc->lo, lo_shifted);
    acc->hi = _mm256_add_epi32(acc->hi, _mm256_srai_epi32(hi, 6));
}

ZAU_AVX2 inline WidePair matrix_products(__m256i g, const int16_t (*pairs)[16], bool exact_row0) {
    WidePair acc{_mm256_setzero_si256(), _mm256_setzero_si256()};
    accumulate_pair<0>(g, pairs[0], exact_row0, &acc);
    accumulate_pair<1>(g, pairs[1], exact_row0, &acc);
    accumulate_pair<2>(g, pairs[2], exact_row0, &acc);
    accumulate_pair<3>(g, pairs[3], exact_row0, &acc);
    return acc;
}

ZAU_AVX2 inline sse2::Wide lower_half(const WidePair& w) { return {_mm256_castsi256_si128(w.lo), _mm256_castsi256_si128(w.hi)}; }
ZAU_AVX2 inline sse2::Wide upper_half(const WidePair& w) {
    return {_mm256_extracti128_si256(w.lo, 1), _mm256_extracti128_si256(w.hi, 1)};
}

// Adds tap t's pair sums, shifted, for all 32 outputs. The unpacks of outputs j0..j0 + 15
// (j0 = 0, 16) leave the pairs of j0 + 0..3 and j0 + 8..11 in one register, of j0 + 4..7 and
// j0 + 12..15 in the other: the order of window_avx2.
template <int Shift>
ZAU_AVX2 inline void accumulate_tap(const int16_t* ring, int32_t o, int32_t tap, const int16_t (*window)[32],
                                    __m256i* acc) {
    const int16_t* a = ring + SynthesisRing::wrap(o + 128 * tap);
    const int16_t* b = ring + SynthesisRing::wrap(o + 128 * tap + 96);
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i va = load256(a + 16 * half);
        const __m256i vb = load256(b + 16 * half);
        const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(va, vb), load256(window[half]));
        const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(va, vb), load256(window[half] + 16));
        acc[2 * half] = _mm256_add_epi32(acc[2 * half], _mm256_srai_epi32(lo, Shift));
        acc[2 * half + 1] = _mm256_add_epi32(acc[2 * half + 1], _mm256_srai_epi32(hi, Shift));
    }
}

// out[j] = sat16((acc + 32) >> 6) as in the SSE2 windowing; taps 3 and 4 shift by 7.
ZAU_AVX2 void window_slot(const int16_t* ring, int32_t o, const int16_t (*window)[2][32], int16_t* out) {
    __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    accumulate_tap<9>(ring, o, 0, window[0], acc);
    accumulate_tap<9>(ring, o, 1, window[1], acc);
    accumulate_tap<9>(ring, o, 2, window[2], acc);
    accumulate_tap<7>(ring, o, 3, window[3], acc);
    accumulate_tap<7>(ring, o, 4, window[4], acc);
    accumulate_tap<9>(ring, o, 5, window[5], acc);
    accumulate_tap<9>(ring, o, 6, window[6], acc);
    accumulate_tap<9>(ring, o, 7, window[7], acc);
    const __m256i bias = _mm256_set1_epi32(32);
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i lo = _mm256_srai_epi32(_mm256_add_epi32(acc[2 * half], bias), 6);
        const __m256i hi = _mm256_srai_epi32(_mm256_add_epi32(acc[2 * half + 1], bias), 6);
        // Per 128-bit lane the pack joins j0 + 0..3 with 4..7 and j0 + 8..11 with 12..15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * half), _mm256_packs_epi32(lo, hi));
    }
}

}  // namespace

ZAU_AVX2 void synthesize_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out) {
    const SynthesisSimdTables& tables = synthesis_simd_tables();
    const Butterflies g = butterflies(samples, count, tables);
    if (g.overflow) {
        synthesize_slot(samples, count, ring, ch, out);
        return;
    }
    const int32_t o = ring.advance(ch);
    int16_t* values = ring.values[ch];
    const WidePair ace = matrix_products(g.ce, tables.m2, true);
    const WidePair adf = matrix_products(g.df, tables.m4, false);
    __m128i y[4];
    sse2::recombine(lower_half(ace), lower_half(adf), upper_half(ace), upper_half(adf), y);
    // Stored in 256-bit halves, so that the windowing's 256-bit loads of them forward.
    __m128i v[8];
    sse2::v_vector(y, v);
    __m256i* ring_v = reinterpret_cast<__m256i*>(values + o);
    _mm256_storeu_si256(ring_v, _mm256_set_m128i(v[1], v[0]));
    _mm256_storeu_si256(ring_v + 1, _mm256_set_m128i(v[3], v[2]));
    _mm256_storeu_si256(ring_v + 2, _mm256_set_m128i(v[5], v[4]));
    _mm256_storeu_si256(ring_v + 3, _mm256_set_m128i(v[7], v[6]));
    window_slot(values, o, tables.window_avx2, out);
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_AVX2
