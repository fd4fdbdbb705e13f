// The polyphase synthesis slot with AVX2 for the matrix products and the windowing (the DCT's
// butterflies and the V store are the SSE2 variant's, in VEX form), bit for bit the plain form.
// Compiled with per-function target attributes, so the library stays baseline; call it only
// where the CPU reports AVX2. The overflow-checked lane operations are here, beside the SSE2
// ones, so that they can be checked on their own.
#pragma once

#include <cstdint>

#include "synthesis/synthesis_sse2.h"

#if ZAU_SYNTHESIS_SSE2 && (defined(__GNUC__) || defined(__clang__))
#define ZAU_SYNTHESIS_AVX2 1
#include <immintrin.h>
#define ZAU_AVX2 __attribute__((target("avx2")))
#else
#define ZAU_SYNTHESIS_AVX2 0
#endif

namespace zau {

#if ZAU_SYNTHESIS_AVX2
void synthesize_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);

namespace avx2 {

// As the SSE2 helpers: 16-bit results; `overflow` becomes nonzero if one does not fit.
ZAU_AVX2 inline __m256i add_checked(__m256i a, __m256i b, __m256i* overflow) {
    const __m256i sum = _mm256_adds_epi16(a, b);
    *overflow = _mm256_or_si256(*overflow, _mm256_xor_si256(sum, _mm256_add_epi16(a, b)));
    return sum;
}
ZAU_AVX2 inline __m256i sub_checked(__m256i a, __m256i b, __m256i* overflow) {
    const __m256i difference = _mm256_subs_epi16(a, b);
    *overflow = _mm256_or_si256(*overflow, _mm256_xor_si256(difference, _mm256_sub_epi16(a, b)));
    return difference;
}
ZAU_AVX2 inline __m256i pack_checked(__m256i lo, __m256i hi, __m256i* overflow) {
    const __m256i bias = _mm256_set1_epi32(32768);
    const __m256i biased = _mm256_or_si256(_mm256_add_epi32(lo, bias), _mm256_add_epi32(hi, bias));
    *overflow = _mm256_or_si256(*overflow, _mm256_srli_epi32(biased, 16));
    return _mm256_packs_epi32(lo, hi);
}

}  // namespace avx2
#endif

}  // namespace zau
