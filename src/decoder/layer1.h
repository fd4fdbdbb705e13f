#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_layer1(AudioStream* stream);

// Rounds the current block of LayerIData samples to 16 bits and synthesises it.
void output_block(AudioStream* stream);

}  // namespace zau
