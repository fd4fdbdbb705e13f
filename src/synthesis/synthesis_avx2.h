// The polyphase synthesis slot with AVX2 for the matrix products and the windowing (the DCT's
// butterflies and the V store are the SSE2 variant's, in VEX form), bit for bit the plain form.
// Compiled with per-function target attributes, so the library stays baseline; call it only
// where the CPU reports AVX2.
#pragma once

#include <cstdint>

#include "synthesis/synthesis_sse2.h"

#if ZAU_SYNTHESIS_SSE2 && (defined(__GNUC__) || defined(__clang__))
#define ZAU_SYNTHESIS_AVX2 1
#else
#define ZAU_SYNTHESIS_AVX2 0
#endif

namespace zau {

#if ZAU_SYNTHESIS_AVX2
void synthesize_slot_avx2(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out);
#endif

}  // namespace zau
