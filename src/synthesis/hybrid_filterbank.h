// Layer III hybrid filterbank: alias reduction, IMDCT, windowing, overlap-add, frequency
// inversion, into hybrid_out for the polyphase synthesis.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// One channel of granule gr: xr (destroyed) and the overlap of the previous granule become 18
// slots of hybrid_out. On return subband_count is the even number of subbands written.
void hybrid_synthesis(AudioStream* stream, int32_t gr, int32_t ch);

// Alias-reduction butterflies at the boundaries between subbands s - 1 and s, s = 1..k-1.
void alias_reduce(float* xr, int32_t k);

}  // namespace zau
