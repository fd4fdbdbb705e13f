// Constants of the fast 32-point DCT that feeds the polyphase synthesis.
#pragma once

#include <cstdint>

namespace zau {

// Stage-1 scaling k_i = 1 / (2 cos((2i + 1) pi / 64)) as K_i with kStage1Shift[i] fraction bits;
// K_15 is k_15 / 3 (the factor 3 follows the product).
extern const int16_t kStage1Coefficient[16];
inline constexpr int8_t kStage1Shift[16] = {15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13};

// Q15 values stored negated, so that -1.0 fits: M2 is the 8-point DCT-II,
// -cos((2n + 1) m pi / 16); M4 the 8-point DCT-IV, -cos((2n + 1)(2m + 1) pi / 32); [m][n].
struct SynthesisMatrixTable {
    int16_t m2[8][8];
    int16_t m4[8][8];
};
extern const SynthesisMatrixTable kSynthesisMatrix;

}  // namespace zau
