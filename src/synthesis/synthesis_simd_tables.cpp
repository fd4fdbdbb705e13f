/*
 * Copies the synthesis coefficients into the order in which SIMD multiply-adds consume them. The
 * stage-1 pairs get one layout per register width, while the window and matrix tables have a
 * single layout for both widths.
 */
#include "synthesis/synthesis_simd_tables.h"

#include <initializer_list>

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_matrix.h"
#include "synthesis/synthesis_window.h"

namespace zau {

namespace {

// The item at position n of a sequence of interleaved registers of `lanes` lanes.
constexpr int32_t item_at(int32_t lanes, int32_t n) { return n - n % lanes + interleaved_item(lanes, n % lanes); }

}  // namespace

SynthesisSimdTables make_synthesis_simd_tables() {
    // The window table has to be filled before the tap loop below copies from it.
    build_synthesis_window();
    SynthesisSimdTables tables{};
    for (const int32_t lanes : {8, 16}) {
        const int32_t layout = lane_layout(lanes);
        for (int32_t n = 0; n < 16; ++n) {
            // With 8 lanes this is the identity; with 16, positions 4..7 take items 8..11 and
            // positions 8..11 take items 4..7.
            const int32_t i = item_at(lanes, n);
            tables.stage1[layout][2 * n] = kStage1Coefficient[i];
            tables.stage1[layout][2 * n + 1] = static_cast<int16_t>(1 << (kStage1Shift[i] - 1));
        }
    }
    for (int32_t tap = 0; tap < 8; ++tap) {
        for (int32_t j = 0; j < 32; ++j) {
            const int16_t* pair = &SynthesisWindowTable[synthesis_window_pair(tap, j)];
            tables.window[tap][2 * j] = pair[0];
            tables.window[tap][2 * j + 1] = pair[1];
        }
    }
    for (int32_t p = 0; p < 4; ++p) {
        for (int32_t m = 0; m < 8; ++m) {
            for (int32_t k = 0; k < 2; ++k) {
                for (int32_t copy = 0; copy < 2; ++copy) {
                    // Row m = 5 with k = 1 and copy = 1 lands at 8 + 2 + 1 = 11 of the second
                    // group of rows.
                    const int32_t at = 8 * copy + 2 * (m % 4) + k;
                    tables.m2[p][m / 4][at] = kSynthesisMatrix.m2[m][2 * p + k];
                    tables.m4[p][m / 4][at] = kSynthesisMatrix.m4[m][2 * p + k];
                }
            }
        }
    }
    return tables;
}

}  // namespace zau
