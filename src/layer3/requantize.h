// Layer III requantisation, short-block reordering and stereo processing.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Builds the power and gain tables and the IMDCT window table, once per process.
void build_requant_tables();

void requantize_channel(AudioStream* stream, int32_t gr, int32_t ch);
void joint_stereo_requantize(AudioStream* stream, int32_t gr);

}  // namespace zau
