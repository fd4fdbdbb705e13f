/*
 * Runs each channel's slots through a polyphase synthesis chosen by that channel's headroom and
 * leaves the PCM at the write position. Mono is written there directly, while in stereo channel 0
 * waits in scratch until channel 1 is synthesised, so channel 0 must come first.
 */
#include "synthesis/synthesis_output.h"

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_dispatch.h"

namespace zau {

void synthesize_subbands(const SynthesisOutput& output, const SubbandSlots& input) {
    const int32_t nch = output.nch == 2 ? 2 : 1;
    const int32_t slots = input.slots < 0 ? 0 : (input.slots > kSlotsPerGranule ? kSlotsPerGranule : input.slots);
    const SlotSyntheses& fast = fastest_slot_syntheses();
    SynthesisRing& ring = output.ring;
    for (int32_t ch = 0; ch < nch; ++ch) {
        int16_t* samples = input.first[ch];
        const int32_t stride = input.stride[ch];
        const int32_t count = input.count[ch];
        const int32_t headroom = ring.headroom[ch];
        if (headroom == 0 && ch == 1) {
            // Channel 1 goes straight into the PCM beside channel 0's slots.
            const int16_t* left = output.stereo_scratch[0];
            for (int32_t k = 0; k < slots; ++k) {
                fast.right_slot(samples + stride * k, count, ring, left + kSubbands * k, output.write_pos + 2 * kSubbands * k);
            }
            continue;
        }
        // Stereo channel 0 goes to scratch whatever its headroom, because channel 1's direct path
        // reads it from there.
        int16_t* dest = nch == 1 ? output.write_pos : output.stereo_scratch[ch];
        if (headroom == 0) {
            for (int32_t k = 0; k < slots; ++k) fast.slot(samples + stride * k, count, ring, ch, dest + kSubbands * k);
            continue;
        }
        for (int32_t k = 0; k < slots; ++k) {
            synthesize_slot_with_headroom(samples + stride * k, count, ring, ch, dest + kSubbands * k, headroom);
        }
        if (ch == 1) interleave_stereo(output.stereo_scratch[0], output.stereo_scratch[1], output.write_pos, slots * kSubbands);
    }
    // Moved only after the channel loop, since channel 1 still addresses its output from the old
    // position; 10 stereo slots advance it by 2 * 10 * 32 = 640 samples.
    output.write_pos += nch * slots * kSubbands;
}

}  // namespace zau
