#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_layer1(AudioStream* stream);

// Rounds the current block of LayerIData samples to 16 bits and synthesises it; a `loud`
// channel (one whose samples may overload the synthesis) takes the headroom path.
void output_block(AudioStream* stream, const bool (&loud)[2]);

}  // namespace zau
