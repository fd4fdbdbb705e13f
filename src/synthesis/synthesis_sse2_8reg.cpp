/*
 * Instantiates the shared lane template with 8 lanes and the eight-register layout. One entry
 * point sends the chosen channel to a mono output; the other fixes channel 1 and hands its output
 * the left samples too.
 */
#include "synthesis/synthesis_sse2_8reg.h"

#if ZAU_SYNTHESIS_SSE2_8REG

#include "synthesis/synthesis_in_lanes.h"

namespace zau {

void synthesize_slot_sse2_8reg(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out) {
    synthesize_slot_in_lanes<8, RegisterFile::eight>(samples, count, ring, ch, MonoOutput{out});
}

void synthesize_right_slot_sse2_8reg(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out) {
    synthesize_slot_in_lanes<8, RegisterFile::eight>(samples, count, ring, 1, RightOutput{left, out});
}

}  // namespace zau

#endif  // ZAU_SYNTHESIS_SSE2_8REG
