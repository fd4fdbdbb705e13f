// The synthesis constants rearranged for the SIMD variants' multiply-adds, built once.
#pragma once

#include <cstdint>

namespace zau {

struct SynthesisSimdTables {
    // For i = 0..15 the pair (K_i, 2^(s_i - 1)): (v, 1) against it gives v K_i plus the
    // rounding term of the stage-1 product.
    alignas(32) int16_t stage1[32];
    // The same pairs in the order of 256-bit unpacks of v[0..15]: i = 0..3, 8..11, then
    // i = 4..7, 12..15.
    alignas(32) int16_t stage1_avx2[32];
    // For column pair p, the 8 pairs (M[m][2p], M[m][2p + 1]) of rows m = 0..7.
    alignas(32) int16_t m2[4][16];
    alignas(32) int16_t m4[4][16];
    // The window pairs of SynthesisWindowTable in the order of 256-bit unpacks: for tap t and
    // outputs j0..j0 + 15 (j0 = 0, 16), the pairs of j0 + 0..3, j0 + 8..11, then of j0 + 4..7,
    // j0 + 12..15.
    alignas(32) int16_t window_avx2[8][2][32];
};

SynthesisSimdTables make_synthesis_simd_tables();

// Built on first use (thread-safe), after the synthesis window.
inline const SynthesisSimdTables& synthesis_simd_tables() {
    static const SynthesisSimdTables tables = make_synthesis_simd_tables();
    return tables;
}

}  // namespace zau
