#include "synthesis/synthesis_sse2.h"

#if ZAU_SYNTHESIS_SSE2

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_window.h"

namespace zau {

namespace {

// Adds tap t's pair sums, shifted, for outputs j..j + 7: each pair (V[128t + j], V[128t + 96 + j])
// against the window pair that the table holds in the same order.
template <int Shift>
inline void accumulate_tap(const int16_t* ring, int32_t o, int32_t tap, int32_t j, __m128i* lo, __m128i* hi) {
    const __m128i a = sse2::load(ring + SynthesisRing::wrap(o + 128 * tap + j));
    const __m128i b = sse2::load(ring + SynthesisRing::wrap(o + 128 * tap + 96 + j));
    const int16_t* w = &SynthesisWindowTable[synthesis_window_pair(tap, j)];
    *lo = _mm_add_epi32(*lo, _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), sse2::load(w)), Shift));
    *hi = _mm_add_epi32(*hi, _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), sse2::load(w + 8)), Shift));
}

// out[j] = sat16((acc + 32) >> 6), acc = sum over the taps of the pair sums shifted by 9 (7 for
// taps 3 and 4, whose window values carry two fraction bits less).
void window_slot(const int16_t* ring, int32_t o, int16_t* out) {
    const __m128i bias = _mm_set1_epi32(32);
    for (int32_t j = 0; j < 32; j += 8) {
        __m128i lo = _mm_setzero_si128();
        __m128i hi = _mm_setzero_si128();
        for (int32_t tap = 0; tap < 3; ++tap) accumulate_tap<9>(ring, o, tap, j, &lo, &hi);
        for (int32_t tap = 3; tap < 5; ++tap) accumulate_tap<7>(ring, o, tap, j, &lo, &hi);
        for (int32_t tap = 5; tap < 8; ++tap) accumulate_tap<9>(ring, o, tap, j, &lo, &hi);
        lo = _mm_srai_epi32(_mm_add_epi32(lo, bias), 6);
        hi = _mm_srai_epi32(_mm_add_epi32(hi, bias), 6);
        sse2::store(out + j, _mm_packs_epi32(lo, hi));
    }
}

}  // namespace

void synthesize_slot_sse2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out) {
    const SynthesisSimdTables& tables = synthesis_simd_tables();
    const sse2::Butterflies g = sse2::butterflies(samples, count, tables);
    if (g.overflow) {
        synthesize_slot(samples, count, ring, ch, out);
        return;
    }
    const int32_t o = ring.advance(ch);
    int16_t* values = ring.values[ch];
    __m128i y[4];
    sse2::recombine(sse2::matrix_product(g.c, tables.m2, true), sse2::matrix_product(g.d, tables.m4, false),
                    sse2::matrix_product(g.e, tables.m2, true), sse2::matrix_product(g.f, tables.m4, false), y);
    __m128i v[8];
    sse2::v_vector(y, v);
    for (int32_t k = 0; k < 8; ++k) sse2::store(values + o + 8 * k, v[k]);
    window_slot(values, o, out);
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_SSE2
