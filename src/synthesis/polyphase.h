// Fixed-point polyphase synthesis: 32 subband samples of one channel become 32 PCM samples.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

void build_synthesis_window();

void synthesize_slot(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out);
void interleave_stereo(const int16_t* left, const int16_t* right, int16_t* out, int32_t count);

// One Layer III granule of both channels into the frame; returns the PCM bytes written.
int32_t synthesize_granule(AudioStream* stream);

}  // namespace zau
