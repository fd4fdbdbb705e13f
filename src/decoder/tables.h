// Process-wide tables of Layers I and II, built once.
#pragma once

namespace zau {

// Entry i = 2^(1 - i/3) * 16384, i = 0..63: the standard's Layer I and II scale factors
// (entries 0..62) on the scale where a subband value of 1.0 is 16384, plus entry 63 = 2^-20 *
// 16384, so that every 6-bit index has an entry.
extern float ScalefactorTable[64];

void build_scalefactor_table();

}  // namespace zau
