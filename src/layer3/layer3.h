// Layer III frame decoding entries.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_layer3_mpeg1(AudioStream* stream);
int32_t decode_layer3_lsf(AudioStream* stream);

}  // namespace zau
