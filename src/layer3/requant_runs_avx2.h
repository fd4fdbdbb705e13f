// The run kernels in the 256-bit lanes of AVX2. Compiled for AVX2 alone, so the library stays
// baseline; use them only where the CPU reports AVX2.
#pragma once

#include "layer3/requant_lanes_avx2.h"
#include "layer3/requant_runs.h"

namespace zau {

#if ZAU_REQUANT_AVX2
extern const RequantKernels requant_kernels_avx2;
#endif

}  // namespace zau
