#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_layer2(AudioStream* stream);

}  // namespace zau
