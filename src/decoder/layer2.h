#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_layer2(AudioStream* stream);

// Builds the step factors of the quantisation classes from the scale factor table, which must
// be built first.
void build_layer2_step_factors();

}  // namespace zau
