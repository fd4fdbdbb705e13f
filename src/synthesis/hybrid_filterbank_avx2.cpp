/*
 * Instantiates the lane-generic granule code with FloatLanes8 for the AVX2 target, or compiles to
 * nothing when ZAU_HYBRID_AVX2 is 0.
 */
#include "synthesis/hybrid_filterbank_avx2.h"

#if ZAU_HYBRID_AVX2

#define ZAU_HYBRID_FOR_AVX2 1
#include "synthesis/hybrid_filterbank_lanes.h"

namespace zau {

ZAU_AVX2 void hybrid_granule_avx2(const GranulePlan& plan, const HybridChannel& channel, SynthesisRing& ring, int32_t ch) {
    hybrid_granule<FloatLanes8>(plan, channel, ring, ch);
}

}  // namespace zau

#endif  // ZAU_HYBRID_AVX2
