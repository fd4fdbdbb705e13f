/*
 * Instantiates the eight-lane kernels; the macro must precede the include to target AVX2.
 */
#include "layer3/requant_runs_avx2.h"

#if ZAU_REQUANT_AVX2

#define ZAU_REQUANT_FOR_AVX2 1
#include "layer3/requant_runs_in_lanes.h"

namespace zau {

const RequantKernels requant_kernels_avx2 = requant_kernels_in_lanes<GatheredLanes<8>>();

}  // namespace zau

#endif  // ZAU_REQUANT_AVX2
