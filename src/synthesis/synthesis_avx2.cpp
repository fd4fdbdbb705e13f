#include "synthesis/synthesis_avx2.h"

#if ZAU_SYNTHESIS_AVX2

#include <immintrin.h>

#include "synthesis/polyphase.h"

#define ZAU_AVX2 __attribute__((target("avx2")))

namespace zau {

namespace {

ZAU_AVX2 inline __m256i load256(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

template <int P>
ZAU_AVX2 inline __m256i pair_product(__m256i g, const int16_t* pairs, bool exact_row0) {
    const __m256i sum = _mm256_madd_epi16(_mm256_shuffle_epi32(g, _MM_SHUFFLE(P, P, P, P)), load256(pairs));
    const __m256i shifted = _mm256_srai_epi32(sum, 6);
    if (!exact_row0) return shifted;
    const __m256i wrapped = _mm256_cmpeq_epi32(sum, _mm256_set1_epi32(INT32_MIN));
    return _mm256_add_epi32(shifted, _mm256_and_si256(wrapped, _mm256_set1_epi32(1 << 26)));
}

// The SSE2 variant's matrix product with all eight rows in one register.
ZAU_AVX2 inline sse2::Wide matrix_product(__m128i g, const int16_t (*pairs)[16], bool exact_row0) {
    const __m256i both = _mm256_broadcastsi128_si256(g);
    const __m256i acc = _mm256_add_epi32(
        _mm256_add_epi32(pair_product<0>(both, pairs[0], exact_row0), pair_product<1>(both, pairs[1], exact_row0)),
        _mm256_add_epi32(pair_product<2>(both, pairs[2], exact_row0), pair_product<3>(both, pairs[3], exact_row0)));
    return {_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1)};
}

// Adds tap t's pair sums, shifted, for all 32 outputs. The unpacks of outputs j0..j0 + 15
// (j0 = 0, 16) leave the pairs of j0 + 0..3 and j0 + 8..11 in one register, of j0 + 4..7 and
// j0 + 12..15 in the other: the order of window_avx2.
template <int Shift>
ZAU_AVX2 inline void accumulate_tap(const int16_t* ring, int32_t o, int32_t tap, const int16_t (*window)[32],
                                    __m256i* acc) {
    const int16_t* a = ring + ((o + 128 * tap) & 1023);
    const int16_t* b = ring + ((o + 128 * tap + 96) & 1023);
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

ZAU_AVX2 void synthesize_slot_avx2(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out) {
    const SynthesisSimdTables& tables = synthesis_simd_tables();
    const sse2::Butterflies g = sse2::butterflies(samples, count, tables);
    if (g.overflow) {
        synthesize_slot(samples, count, ring, offset, out);
        return;
    }
    const int32_t o = *offset & 1023;
    *offset = (o - 64) & 1023;
    __m128i y[4];
    sse2::recombine(matrix_product(g.c, tables.m2, true), matrix_product(g.d, tables.m4, false),
                    matrix_product(g.e, tables.m2, true), matrix_product(g.f, tables.m4, false), y);
    // Stored in 256-bit halves, so that the windowing's 256-bit loads of them forward.
    __m128i v[8];
    sse2::v_vector(y, v);
    __m256i* ring_v = reinterpret_cast<__m256i*>(ring + o);
    _mm256_storeu_si256(ring_v, _mm256_set_m128i(v[1], v[0]));
    _mm256_storeu_si256(ring_v + 1, _mm256_set_m128i(v[3], v[2]));
    _mm256_storeu_si256(ring_v + 2, _mm256_set_m128i(v[5], v[4]));
    _mm256_storeu_si256(ring_v + 3, _mm256_set_m128i(v[7], v[6]));
    window_slot(ring, o, tables.window_avx2, out);
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_AVX2
