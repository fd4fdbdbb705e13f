// Layers I and II: the headroom of a channel whose subband samples may overload the synthesis,
// the one that keeps every slot's transform within 16 bits.
#pragma once

#include <cstdint>

#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_ring.h"

namespace zau {

// Whether every one of the slots values[0..slots-1][ch] is quiet: the magnitudes of its 32
// values add up to a sum below may_overload_synthesis, so that it cannot overload the synthesis.
bool quiet_slots(const int16_t (*values)[2][32], int32_t ch, int32_t slots);

// Channel ch's slots samples[0..slots-1][ch][0..count-1] (slots at most kMaxSubbandSlots, count
// at most 32), rounded into scaled at the headroom they need: the bits that bring their peak
// within 16 bits, and more while the transform of one of them would still leave that range.
// The channel's headroom follows (up at once, down as its history allows), and the slots are
// rounded at it.
void round_at_headroom(SynthesisRing& ring, int32_t ch, const float (*samples)[2][32], int32_t slots, int32_t count,
                       int16_t (*scaled)[kSubbands]);

}  // namespace zau
