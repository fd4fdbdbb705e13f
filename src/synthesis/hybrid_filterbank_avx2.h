// The Layer III hybrid filterbank in the eight float lanes of AVX2, with the values of the
// four-lane form. Compiled for AVX2 alone, so the library stays baseline; call it only where
// the CPU reports AVX2.
#pragma once

#include <cstdint>

#include "synthesis/float_lanes_avx2.h"
#include "synthesis/hybrid_filterbank.h"

#define ZAU_HYBRID_AVX2 ZAU_FLOAT_LANES_AVX2

namespace zau {

struct GranulePlan;

#if ZAU_HYBRID_AVX2
void hybrid_granule_avx2(const GranulePlan& plan, const HybridChannel& channel, SynthesisRing& ring, int32_t ch);
#endif

}  // namespace zau
