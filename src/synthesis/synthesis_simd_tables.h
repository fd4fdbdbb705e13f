// The synthesis constants rearranged for the multiply-adds of the lane types, built once.
#pragma once

#include <cstdint>

namespace zau {

// Which layout of the tables serves registers of `lanes` 16-bit lanes (8 or 16).
constexpr int32_t lane_layout(int32_t lanes) { return lanes == 8 ? 0 : 1; }

// The item whose pair (value, constant) the multiply-add of pair position p (0..lanes - 1)
// meets, p counting the pairs of interleave_low, then of interleave_high, of a register of
// items 0..lanes - 1: block by block the lower four items of each block, then the upper four.
constexpr int32_t interleaved_item(int32_t lanes, int32_t p) {
    const int32_t upper = p / (lanes / 2);
    const int32_t q = p % (lanes / 2);
    return 8 * (q / 4) + 4 * upper + q % 4;
}

struct SynthesisSimdTables {
    // For i = 0..15 the pair (K_i, 2^(s_i - 1)): (v, 1) against it gives v K_i plus the
    // rounding term of the stage-1 product. In each layout in the order of the interleaved
    // registers of v[0..15].
    alignas(32) int16_t stage1[2][32];
    // For column pair p and h = 0, 1 the 4 pairs (M[m][2p], M[m][2p + 1]) of rows m = 4h..4h + 3,
    // twice: every block of a register gets them whatever its width.
    alignas(32) int16_t m2[4][2][16];
    alignas(32) int16_t m4[4][2][16];
    // For tap t the window pairs (Wd[64t + j], Wd[64t + 32 + j]) of the outputs j = 0..31, in
    // order, as the ring pairs the values they meet.
    alignas(32) int16_t window[8][64];
};

SynthesisSimdTables make_synthesis_simd_tables();

// Built on first use (thread-safe), after the synthesis window.
inline const SynthesisSimdTables& synthesis_simd_tables() {
    static const SynthesisSimdTables tables = make_synthesis_simd_tables();
    return tables;
}

}  // namespace zau
