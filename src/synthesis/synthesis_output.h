// The one synthesis entry of every layer: the subband samples of each channel, at the channel's
// headroom, through the polyphase synthesis into the frame's PCM, stereo interleaved.
#pragma once

#include <cstdint>

#include "synthesis/polyphase.h"
#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_dispatch.h"
#include "synthesis/synthesis_ring.h"

namespace zau {

// Where the layers' subband samples go: the synthesis history, and the frame's PCM of nch
// channels (1 or 2) with the scratch that stereo is interleaved from.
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
inline void synthesize_subbands(const SynthesisOutput& output, const SubbandSlots& input) {
    const int32_t nch = output.nch == 2 ? 2 : 1;
    const int32_t slots = input.slots < 0 ? 0 : (input.slots > kSlotsPerGranule ? kSlotsPerGranule : input.slots);
    const SlotSynthesis fast = fastest_slot_synthesis();
    SynthesisRing& ring = output.ring;
    for (int32_t ch = 0; ch < nch; ++ch) {
        int16_t* dest = nch == 1 ? output.write_pos : output.stereo_scratch[ch];
        int16_t* samples = input.first[ch];
        const int32_t stride = input.stride[ch];
        const int32_t count = input.count[ch];
        const int32_t headroom = ring.headroom[ch];
        if (headroom == 0) {
            for (int32_t k = 0; k < slots; ++k) fast(samples + stride * k, count, ring, ch, dest + kSubbands * k);
            continue;
        }
        for (int32_t k = 0; k < slots; ++k) {
            synthesize_slot_with_headroom(samples + stride * k, count, ring, ch, dest + kSubbands * k, headroom);
        }
    }
    if (nch == 2) {
        interleave_stereo(output.stereo_scratch[0], output.stereo_scratch[1], output.write_pos, slots * kSubbands);
    }
    output.write_pos += nch * slots * kSubbands;
}

}  // namespace zau
