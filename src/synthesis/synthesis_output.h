// The one synthesis entry of every layer: the subband samples of each channel, at the channel's
// headroom, through the polyphase synthesis into the frame's PCM, stereo interleaved.
#pragma once

#include <cstdint>

#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_ring.h"

namespace zau {

// Where the layers' subband samples go: the synthesis history, and the frame's PCM of nch
// channels (1 or 2) with the scratch that holds channel 0's PCM of stereo until channel 1's
// joins it.
struct SynthesisOutput {
    SynthesisRing& ring;
    int16_t (&stereo_scratch)[2][kGranuleLines];
    int16_t*& write_pos;
    int32_t nch;
};

// The subband samples of one call: slot k of channel ch is the 32 values from
// first[ch] + stride[ch] * k, of which count[ch] carry data; they are working storage afterwards.
struct SubbandSlots {
    int32_t slots;  // 1..kSlotsPerGranule
    int16_t* first[2];
    int32_t stride[2];
    int32_t count[2];
};

// Synthesises every slot of each of the output's channels at the channel's headroom: the
// fastest variant at headroom 0 (the same output), the plain code with the headroom else.
// Writes nch x 32 x slots PCM samples at write_pos, interleaved in stereo, and advances
// write_pos past them.
void synthesize_subbands(const SynthesisOutput& output, const SubbandSlots& input);

}  // namespace zau
