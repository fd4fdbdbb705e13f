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

// Tap t's pair sums, shifted, for outputs j0..j0 + 15; the unpacks leave the pairs of j0 + 0..3
// and j0 + 8..11 in lo, of j0 + 4..7 and j0 + 12..15 in hi, the order of window_avx2.
template <int Shift>
ZAU_AVX2 inline void accumulate_tap(const int16_t* ring, int32_t o, int32_t tap, int32_t half, const int16_t* window,
                                    __m256i* lo, __m256i* hi) {
    const int32_t j0 = 16 * half;
    const __m256i a = load256(ring + ((o + 128 * tap + j0) & 1023));
    const __m256i b = load256(ring + ((o + 128 * tap + 96 + j0) & 1023));
    *lo = _mm256_add_epi32(*lo, _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), load256(window)), Shift));
    *hi = _mm256_add_epi32(*hi, _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), load256(window + 16)), Shift));
}

// out[j] = sat16((acc + 32) >> 6) as in the SSE2 windowing, sixteen outputs per pass.
ZAU_AVX2 void window_slot(const int16_t* ring, int32_t o, const int16_t (*window)[2][32], int16_t* out) {
    const __m256i bias = _mm256_set1_epi32(32);
    for (int32_t half = 0; half < 2; ++half) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        for (int32_t tap = 0; tap < 3; ++tap) accumulate_tap<9>(ring, o, tap, half, window[tap][half], &lo, &hi);
        for (int32_t tap = 3; tap < 5; ++tap) accumulate_tap<7>(ring, o, tap, half, window[tap][half], &lo, &hi);
        for (int32_t tap = 5; tap < 8; ++tap) accumulate_tap<9>(ring, o, tap, half, window[tap][half], &lo, &hi);
        lo = _mm256_srai_epi32(_mm256_add_epi32(lo, bias), 6);
        hi = _mm256_srai_epi32(_mm256_add_epi32(hi, bias), 6);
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
    for (int32_t k = 0; k < 4; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ring + o + 16 * k), _mm256_set_m128i(v[2 * k + 1], v[2 * k]));
    }
    window_slot(ring, o, tables.window_avx2, out);
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_AVX2
