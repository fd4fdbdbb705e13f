#include "synthesis/synthesis_avx2.h"

#if ZAU_SYNTHESIS_AVX2

// The synthesis's own headers first: only the code of synthesis_in_lanes.h is compiled for AVX2.
#include "synthesis/int16_lanes.h"
#include "synthesis/polyphase.h"
#include "synthesis/synthesis_matrix.h"
#include "synthesis/synthesis_simd_tables.h"

ZAU_AVX2_BEGIN
#include "synthesis/synthesis_in_lanes.h"

namespace zau {

void synthesize_slot_avx2(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out) {
    synthesize_slot_in_lanes<16>(samples, count, ring, offset, out);
}

}  // namespace zau
ZAU_AVX2_END

#endif  // ZAU_SYNTHESIS_AVX2
