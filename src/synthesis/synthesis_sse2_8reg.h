// The polyphase synthesis slot in the 128-bit lanes of SSE2 laid out for eight vector
// registers (i386 has xmm0-7), bit for bit the plain integer form: synthesize_slot and
// synthesize_right_slot of polyphase.h.
#pragma once

#include <cstdint>

#include "synthesis/int16_lanes.h"
#include "synthesis/synthesis_ring.h"

#define ZAU_SYNTHESIS_SSE2_8REG ZAU_INT16_LANES

namespace zau {

#if ZAU_SYNTHESIS_SSE2_8REG
void synthesize_slot_sse2_8reg(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);
void synthesize_right_slot_sse2_8reg(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out);
#endif

}  // namespace zau
