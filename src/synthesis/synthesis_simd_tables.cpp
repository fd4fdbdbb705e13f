#include "synthesis/synthesis_simd_tables.h"

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_matrix.h"
#include "synthesis/synthesis_window.h"

namespace zau {

namespace {

// The pair of window values of output j in tap t, as SynthesisWindowTable holds it.
void copy_window_pair(int32_t tap, int32_t j, int16_t* to) {
    const int16_t* from = &SynthesisWindowTable[synthesis_window_pair(tap, j)];
    to[0] = from[0];
    to[1] = from[1];
}

}  // namespace

SynthesisSimdTables make_synthesis_simd_tables() {
    build_synthesis_window();
    SynthesisSimdTables tables{};
    for (int32_t i = 0; i < 16; ++i) {
        tables.stage1[2 * i] = kStage1Coefficient[i];
        tables.stage1[2 * i + 1] = static_cast<int16_t>(1 << (kStage1Shift[i] - 1));
    }
    constexpr int32_t kUnpackOrder[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};
    for (int32_t j = 0; j < 16; ++j) {
        tables.stage1_avx2[2 * j] = tables.stage1[2 * kUnpackOrder[j]];
        tables.stage1_avx2[2 * j + 1] = tables.stage1[2 * kUnpackOrder[j] + 1];
    }
    for (int32_t p = 0; p < 4; ++p) {
        for (int32_t m = 0; m < 8; ++m) {
            for (int32_t k = 0; k < 2; ++k) {
                tables.m2[p][2 * m + k] = kSynthesisMatrix.m2[m][2 * p + k];
                tables.m4[p][2 * m + k] = kSynthesisMatrix.m4[m][2 * p + k];
            }
        }
    }
    // Register halves (128-bit lanes) in the order the unpacks fill them.
    constexpr int32_t kLaneFirstOutput[4] = {0, 8, 4, 12};
    for (int32_t tap = 0; tap < 8; ++tap) {
        for (int32_t half = 0; half < 2; ++half) {
            for (int32_t lane = 0; lane < 4; ++lane) {
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t j = 16 * half + kLaneFirstOutput[lane] + k;
                    copy_window_pair(tap, j, &tables.window_avx2[tap][half][8 * lane + 2 * k]);
                }
            }
        }
    }
    return tables;
}

}  // namespace zau
