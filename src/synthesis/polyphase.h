// Fixed-point polyphase synthesis: 32 subband samples of one channel become 32 PCM samples.
// Subband samples carry 16384 for 1.0; PCM is 32768 times the reconstructed sample, saturated.
#pragma once

#include <cstdint>

#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_ring.h"

namespace zau {

// Builds SynthesisWindowTable once per process; later calls return at once.
void build_synthesis_window();

// One time slot of channel ch: samples[0..count-1] carry data (the rest is cleared; the array
// is working storage afterwards), the ring holds the channel's history, out gets 32 PCM samples.
void synthesize_slot(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);

// The same with the samples on a scale 2^headroom below the subband scale (headroom 0..kMaxHeadroom):
// the output is scaled back up before its final rounding.
void synthesize_slot_with_headroom(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out,
                                   int32_t headroom);

// One time slot of channel 1 as synthesize_slot, written with channel 0's 32 PCM samples `left`
// into out, 64 samples interleaved left first.
void synthesize_right_slot(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out);

// Whether the slot's transform (samples[0..count-1], the rest taken as 0) stays within 16 bits,
// so that only the output of its synthesis can be held at the limits.
bool slot_transform_fits(const int16_t* samples, int32_t count);

// The headroom (bits, 0..kMaxHeadroom) that brings a peak magnitude within the 16-bit range.
int32_t headroom_for_peak(float peak);

// Moves channel ch's headroom towards `headroom` bits, scaling its history to match: up at
// once, down as far as the history still fits in 16 bits.
void adjust_synthesis_headroom(SynthesisRing& ring, int32_t ch, int32_t headroom);

void interleave_stereo(const int16_t* left, const int16_t* right, int16_t* out, int32_t count);

}  // namespace zau
