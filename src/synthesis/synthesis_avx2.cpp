/*
 * Instantiates the slot synthesis at 16 lanes, once for a lone channel and once for channel 1
 * interleaved with channel 0.
 */
#include "synthesis/synthesis_avx2.h"

#if ZAU_SYNTHESIS_AVX2

// Must come before the include, which tests it to compile its templates for AVX2.
#define ZAU_SYNTHESIS_FOR_AVX2 1
#include "synthesis/synthesis_in_lanes.h"

namespace zau {

ZAU_AVX2 void synthesize_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out) {
    synthesize_slot_in_lanes<16, RegisterFile::sixteen>(samples, count, ring, ch, MonoOutput{out});
}

ZAU_AVX2 void synthesize_right_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out) {
    synthesize_slot_in_lanes<16, RegisterFile::sixteen>(samples, count, ring, 1, RightOutput{left, out});
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_AVX2
