// Layer III hybrid filterbank: alias reduction, IMDCT, windowing, overlap-add, frequency
// inversion, into hybrid_out for the polyphase synthesis.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

void hybrid_synthesis(AudioStream* stream, int32_t gr, int32_t ch);

}  // namespace zau
