// Process-wide tables of Layers I and II, built once.
#pragma once

namespace zau {

// Entry i = 2^(1 - i/3) * 16384, i = 0..63.
extern float ScalefactorTable[64];

void build_scalefactor_table();

}  // namespace zau
