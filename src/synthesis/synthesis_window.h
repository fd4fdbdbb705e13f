// The synthesis window of ISO/IEC 11172-3 (Table 3-B.3) and its 16-bit copy in reading order.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kSynthesisWindowLength = 512;

// The standard's window value D[i], i = 0..511 (an exact multiple of 2^-16).
double synthesis_window_coefficient(int32_t i);

// Wd[i] in the order the windowing reads it: for output group g = 0..3 (outputs 8g..8g+7),
// tap t = 0..7 and k = 0..7, the pair Wd[8g + 64t + k], Wd[8g + 64t + k + 32]. Taps 3 and 4
// (i = 192..319) carry 14 fraction bits, the others 16.
extern int16_t SynthesisWindowTable[kSynthesisWindowLength];

// Index of the pair (Wd[64t + j], Wd[64t + 32 + j]) in SynthesisWindowTable, j = 0..31.
constexpr int32_t synthesis_window_pair(int32_t tap, int32_t j) { return (((j >> 3) * 8 + tap) * 8 + (j & 7)) * 2; }

}  // namespace zau
