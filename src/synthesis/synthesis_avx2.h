// The polyphase synthesis slot in the 256-bit lanes of AVX2, bit for bit the plain integer form
// (synthesize_slot and synthesize_right_slot of polyphase.h).
// Compiled for AVX2 alone, so the library stays baseline; call it only where the CPU reports
// AVX2.
#pragma once

#include <cstdint>

#include "synthesis/int16_lanes_avx2.h"
#include "synthesis/synthesis_ring.h"

#define ZAU_SYNTHESIS_AVX2 ZAU_INT16_LANES_AVX2

namespace zau {

#if ZAU_SYNTHESIS_AVX2
void synthesize_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);
void synthesize_right_slot_avx2(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out);
#endif

}  // namespace zau
