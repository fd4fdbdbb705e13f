// Layers I and II: the synthesis of a channel whose subband samples may overload it, at the
// headroom that keeps every slot's transform within 16 bits.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Whether the magnitudes of a slot's 32 16-bit values add up to a quiet sum
// (may_overload_synthesis): such a slot cannot overload the synthesis.
bool quiet_slot(const int16_t* values);

// Whether every one of the slots values[0..slots-1][ch] is quiet.
bool quiet_slots(const int16_t (*values)[2][32], int32_t ch, int32_t slots);

// Channel ch's slots samples[0..slots-1][ch][0..count-1] (slots at most kMaxSubbandSlots, count
// at most 32), synthesised into dest (32 PCM samples per slot) at the headroom they need: the
// bits that bring their peak within 16 bits, and more while the transform of one of them would
// still leave that range. The channel's headroom follows (up at once, down as its history
// allows), and the slots are rounded and synthesised at it.
void synthesize_with_headroom(AudioStream* stream, int32_t ch, const float (*samples)[2][32], int32_t slots,
                              int32_t count, int16_t* dest);

}  // namespace zau
