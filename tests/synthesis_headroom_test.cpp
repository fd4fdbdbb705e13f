// Synthesis headroom: a channel whose Layer III subband samples exceed the 16-bit range runs its
// synthesis 2^h below the subband scale and scales the output back up, so that loud granules are
// reproduced instead of held at the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "api/stream_setup.h"
#include "decoder/subband_output.h"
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
    static SynthesisRing ring_full, ring_scaled;
    const int32_t headroom = 3;
    for (int slot = 0; slot < 64; ++slot) {
        int16_t full[32], scaled[32], out_full[32], out_scaled[32];
        for (int sb = 0; sb < 32; ++sb) {
            full[sb] = static_cast<int16_t>(value(random) * (1 << headroom));
            scaled[sb] = static_cast<int16_t>(full[sb] >> headroom);
        }
        synthesize_slot(full, 32, ring_full, 0, out_full);
        synthesize_slot_with_headroom(scaled, 32, ring_scaled, 0, out_scaled, headroom);
        for (int j = 0; j < 32; ++j) ASSERT_NEAR(out_scaled[j], out_full[j], 12 << headroom) << "slot " << slot;
    }
}

TEST_F(Headroom, AdjustingScalesTheHistoryBothWays) {
    static SynthesisRing ring;
    for (int i = 0; i < SynthesisRing::kSize; ++i) ring.values[0][i] = static_cast<int16_t>((i % 64 - 32) * 256);
    adjust_synthesis_headroom(ring, 0, 4);
    EXPECT_EQ(ring.headroom[0], 4);
    EXPECT_EQ(ring.values[0][0], -32 * 256 / 16);
    adjust_synthesis_headroom(ring, 0, 0);
    EXPECT_EQ(ring.headroom[0], 0) << "the history fits in 16 bits again";
    EXPECT_EQ(ring.values[0][0], -32 * 256);
    adjust_synthesis_headroom(ring, 0, 2);
    ring.values[0][4] = 12000;  // 48000 on the subband scale: fits only one bit lower
    adjust_synthesis_headroom(ring, 0, 0);
    EXPECT_EQ(ring.headroom[0], 1) << "lowered only as far as the history still fits";
    adjust_synthesis_headroom(ring, 0, 99);
    EXPECT_EQ(ring.headroom[0], kMaxHeadroom);
}

// Lowering looks at the 16 latest V vectors only: a loud slot holds the headroom while it is
// among them, however many silent slots follow, and releases it once 16 have.
TEST_F(Headroom, LoweringCountsTheLatestSixteenVectors) {
    for (const int silent : {14, 15, 16, 17}) {
        static SynthesisRing ring;
        ring.clear();
        int16_t loud[32], out[32];
        for (int16_t& x : loud) x = 0;
        loud[0] = 30000;
        synthesize_slot(loud, 1, ring, 0, out);
        for (int slot = 0; slot < silent; ++slot) synthesize_slot(loud, 0, ring, 0, out);
        ring.headroom[0] = 3;
        adjust_synthesis_headroom(ring, 0, 0);
        EXPECT_EQ(ring.headroom[0], silent < 16 ? 3 : 0) << silent << " silent slots";
    }
}

// For every k, the slot whose signs follow cos((2n + 1) k pi / 64) drives transform value k to
// its largest magnitude for the sum of the slot's magnitudes. Below the quiet sum of Layers I
// and II no such slot leaves the 16-bit range; a little above full scale every one does.
TEST_F(Headroom, TransformFitsExactlyWhileTheSlotIsQuiet) {
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 32; ++k) {
        double cos_sum = 0.0;
        for (int n = 0; n < 32; ++n) cos_sum += std::fabs(std::cos((2 * n + 1) * k * pi / 64));
        for (const bool negative : {false, true}) {
            // quiet: the slot's magnitudes add up to just below the quiet sum; loud: transform value
            // k is about 33300.
            for (const double magnitude_sum : {32767.0 - 513.0, 33300.0 * 32.0 / cos_sum}) {
                const int16_t m = static_cast<int16_t>(magnitude_sum / 32.0);
                int16_t x[32];
                for (int n = 0; n < 32; ++n) {
                    const bool positive = (std::cos((2 * n + 1) * k * pi / 64) >= 0) != negative;
                    x[n] = static_cast<int16_t>(positive ? m : -m);
                }
                const bool quiet = !may_overload_synthesis(32.0 * m);
                EXPECT_EQ(slot_transform_fits(x, 32), quiet) << "k " << k << " magnitude " << m;
            }
        }
    }
}

TEST_F(Headroom, TransformCheckTakesOnlyTheLeadingSubbands) {
    int16_t x[32];
    for (int16_t& v : x) v = 2000;  // 64000 in all: beyond the range at k = 0
    EXPECT_FALSE(slot_transform_fits(x, 32));
    EXPECT_TRUE(slot_transform_fits(x, 8)) << "the rest counts as 0";
}

}  // namespace
