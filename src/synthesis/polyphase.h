// Fixed-point polyphase synthesis: 32 subband samples of one channel become 32 PCM samples.
// Subband samples carry 16384 for 1.0; PCM is 32768 times the reconstructed sample, saturated.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Builds SynthesisWindowTable once per process; later calls return at once.
void build_synthesis_window();

// One time slot of one channel: samples[0..count-1] carry data (the rest is cleared; the array
// is working storage afterwards), ring and offset are the channel's history, out gets 32 PCM
// samples.
void synthesize_slot(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out);

// The same with the samples on a scale 2^headroom below the subband scale (headroom 0..kMaxHeadroom):
// the output is scaled back up before its final rounding.
void synthesize_slot_with_headroom(int16_t* samples, int32_t count, int16_t* ring, int32_t* offset, int16_t* out,
                                   int32_t headroom);

// One slot of channel ch of the stream, at the channel's headroom: samples are on the subband
// scale and are scaled down to the channel's headroom first when it is not 0.
void synthesize_channel_slot(AudioStream* stream, int32_t ch, int16_t* samples, int32_t count, int16_t* out);

constexpr int32_t kMaxHeadroom = 12;

// Moves channel ch's headroom towards `headroom` bits, scaling its history to match: up at
// once, down as far as the history still fits in 16 bits.
void adjust_synthesis_headroom(AudioStream* stream, int32_t ch, int32_t headroom);
void interleave_stereo(const int16_t* left, const int16_t* right, int16_t* out, int32_t count);

// One Layer III granule of both channels into the frame; returns the PCM bytes written.
int32_t synthesize_granule(AudioStream* stream);

}  // namespace zau
