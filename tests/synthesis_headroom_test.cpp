// Synthesis headroom: a channel whose Layer III subband samples exceed the 16-bit range runs its
// synthesis 2^h below the subband scale and scales the output back up, so that loud granules are
// reproduced instead of held at the limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "api/audio_stream.h"
#include "decoder/decoder_setup.h"
#include "synthesis/polyphase.h"

using namespace zau;

namespace {

class Headroom : public ::testing::Test {
protected:
    void SetUp() override { build_tables(); }
};

TEST_F(Headroom, ScaledSlotsMatchTheFullScaleOnesWithinTheLostBits) {
    std::mt19937 random(7);
    // Multiples of 2^headroom, small enough that the full-scale synthesis never saturates: the
    // scaled inputs are then exact and only the internal rounding at the lower scale differs.
    std::uniform_int_distribution<int> value(-125, 125);
    int16_t ring_full[1024] = {}, ring_scaled[1024] = {};
    int32_t offset_full = 0, offset_scaled = 0;
    const int32_t headroom = 3;
    for (int slot = 0; slot < 64; ++slot) {
        int16_t full[32], scaled[32], out_full[32], out_scaled[32];
        for (int sb = 0; sb < 32; ++sb) {
            full[sb] = static_cast<int16_t>(value(random) * (1 << headroom));
            scaled[sb] = static_cast<int16_t>(full[sb] >> headroom);
        }
        synthesize_slot(full, 32, ring_full, &offset_full, out_full);
        synthesize_slot_with_headroom(scaled, 32, ring_scaled, &offset_scaled, out_scaled, headroom);
        for (int j = 0; j < 32; ++j) ASSERT_NEAR(out_scaled[j], out_full[j], 12 << headroom) << "slot " << slot;
    }
}

TEST_F(Headroom, AdjustingScalesTheHistoryBothWays) {
    static AudioStream stream;
    std::memset(static_cast<void*>(&stream), 0, sizeof stream);
    for (int i = 0; i < 1024; ++i) stream.synth_ring[0][i] = static_cast<int16_t>((i % 64 - 32) * 256);
    adjust_synthesis_headroom(&stream, 0, 4);
    EXPECT_EQ(stream.synth_headroom[0], 4);
    EXPECT_EQ(stream.synth_ring[0][0], -32 * 256 / 16);
    adjust_synthesis_headroom(&stream, 0, 0);
    EXPECT_EQ(stream.synth_headroom[0], 0) << "the history fits in 16 bits again";
    EXPECT_EQ(stream.synth_ring[0][0], -32 * 256);
    adjust_synthesis_headroom(&stream, 0, 2);
    stream.synth_ring[0][5] = 12000;  // 48000 on the subband scale: fits only one bit lower
    adjust_synthesis_headroom(&stream, 0, 0);
    EXPECT_EQ(stream.synth_headroom[0], 1) << "lowered only as far as the history still fits";
    adjust_synthesis_headroom(&stream, 0, 99);
    EXPECT_EQ(stream.synth_headroom[0], kMaxHeadroom);
}

}  // namespace
