// Windows of the 36-point IMDCT with the transform's post-scale folded in.
#pragma once

#include <cstdint>

namespace zau {

// F[i] = 1/(4 cos((2i + 19) pi/72)), 1/(2 cos(...)) for i = 4, 13, 22, 31: turns imdct36's
// outputs into the IMDCT values.
extern const float imdct_post_scale[36];

// Rows 0, 1, 2 for block types 0 (normal), 1 (start) and 3 (stop): window(i) * F[i].
extern float ImdctWindowTable[3][36];

// Each value of ImdctWindowTable in eight copies, to be loaded into any register of up to eight
// float lanes, for the filterbank's groups of subbands.
constexpr int32_t kImdctWindowCopies = 8;
alignas(32) extern float ImdctWindowLanes[3][36][kImdctWindowCopies];

// Fills ImdctWindowTable and ImdctWindowLanes; part of the one-time requantisation table build.
void build_imdct_windows();

}  // namespace zau
