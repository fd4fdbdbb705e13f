// The fixed-point polyphase synthesis against a double-precision rendering of the standard's
// synthesis (matrixing into a shifted V history, windowing with D), plus the ring, the
// clearing of unused subbands, saturation, the synthesis entry of every layer and the
// interleaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_output.h"
#include "synthesis/synthesis_window.h"

namespace {

using Slot = std::array<int16_t, 32>;

// The standard's synthesis in double precision, on the fixed-point code's scales: input 16384
// = 1.0, output 32768 = 1.0 (not rounded, not saturated).
class ReferenceSynthesis {
public:
    ReferenceSynthesis() : v_(1024, 0.0) {}

    std::array<double, 32> slot(const Slot& x) {
        std::copy_backward(v_.begin(), v_.end() - 64, v_.end());
        for (int i = 0; i < 64; ++i) {
            double sum = 0;
            for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * (x[k] / 16384.0);
            v_[i] = sum;
        }
        std::array<double, 32> out{};
        for (int j = 0; j < 32; ++j) {
            double sum = 0;
            for (int t = 0; t < 8; ++t) {
                sum += v_[128 * t + j] * zau::synthesis_window_coefficient(64 * t + j);
                sum += v_[128 * t + 96 + j] * zau::synthesis_window_coefficient(64 * t + 32 + j);
            }
            out[j] = 32768.0 * sum;
        }
        return out;
    }

private:
    std::vector<double> v_;
};

// One channel of the fixed-point synthesis, from a cleared history.
class FixedSynthesis {
public:
    FixedSynthesis() { zau::build_synthesis_window(); }

    Slot slot(Slot x, int32_t count = 32, int32_t headroom = 0) {
        Slot out{};
        zau::synthesize_slot_with_headroom(x.data(), count, history_, 0, out.data(), headroom);
        std::copy(history_.values[0], history_.values[0] + ring_.size(), ring_.begin());
        return out;
    }
    const std::array<int16_t, zau::SynthesisRing::kSize>& ring() const { return ring_; }
    int32_t offset() const { return history_.offset[0]; }

private:
    zau::SynthesisRing history_{};
    std::array<int16_t, zau::SynthesisRing::kSize> ring_{};  // channel 0's ring after the last slot
};

// Largest difference between fixed and reference output, the latter clipped to 16 bits, over
// the given input slots.
double worst_difference(const std::vector<Slot>& input) {
    FixedSynthesis fixed;
    ReferenceSynthesis reference;
    double worst = 0;
    for (const Slot& x : input) {
        const Slot out = fixed.slot(x);
        const auto expected = reference.slot(x);
        for (int j = 0; j < 32; ++j) {
            worst = std::max(worst, std::fabs(out[j] - std::clamp(expected[j], -32768.0, 32767.0)));
        }
    }
    return worst;
}

// A single sample in one subband followed by silence long enough to flush the history.
std::vector<Slot> impulse(int subband, int16_t value) {
    std::vector<Slot> input(20, Slot{});
    input[0][subband] = value;
    return input;
}

TEST(SynthesisWindow, MatchesTheStandardsKnownValues) {
    EXPECT_EQ(zau::synthesis_window_coefficient(0), 0.0);
    EXPECT_NEAR(zau::synthesis_window_coefficient(1), -0.000015259, 1e-9);
    EXPECT_NEAR(zau::synthesis_window_coefficient(256), 1.144989014, 1e-9);
    EXPECT_NEAR(zau::synthesis_window_coefficient(511), 0.000015259, 1e-9);
    int largest_outer = 0, largest_middle = 0;
    zau::build_synthesis_window();
    for (int t = 0; t < 8; ++t) {
        for (int j = 0; j < 32; ++j) {
            const int16_t* pair = &zau::SynthesisWindowTable[zau::synthesis_window_pair(t, j)];
            int& largest = (t == 3 || t == 4) ? largest_middle : largest_outer;
            largest = std::max({largest, std::abs(pair[0]), std::abs(pair[1])});
        }
    }
    EXPECT_EQ(largest_outer, 9966);
    EXPECT_EQ(largest_middle, 18760);
}

struct ImpulseCase {
    int subband;
    int16_t value;
    double bound;
};

// Subband 0 stays within 2 units. Elsewhere the rounding of the stage-1 products adds up to
// about 3.4 units, 4.4 in subbands 15 and 16, whose stage-1 product is rounded before its
// factor 3.
TEST(SynthesisSlot, ImpulseInOneSubbandMatchesTheStandard) {
    std::vector<ImpulseCase> cases = {{0, 8192, 2.0}, {0, -8192, 2.0}, {0, 3000, 2.5}};
    for (int sb = 1; sb < 32; ++sb) {
        const double bound = sb == 15 || sb == 16 ? 5.0 : 4.0;
        cases.push_back({sb, 8192, bound});
        cases.push_back({sb, -8192, bound});
    }
    for (const ImpulseCase& c : cases) {
        EXPECT_LE(worst_difference(impulse(c.subband, c.value)), c.bound) << "subband " << c.subband << " value " << c.value;
    }
}

// Loud samples in the high subbands drive the stage-1 products (scaled by up to 10.19 for
// subbands 15 and 16) and the stage-2 sums far beyond 16 bits; the slot must still come out
// right, not wrapped or clipped inside the transform.
TEST(SynthesisSlot, LoudHighSubbandsKeepTheirAccuracy) {
    for (int sb : {12, 13, 14, 15, 16, 17, 18, 19}) {
        EXPECT_LE(worst_difference(impulse(sb, 16000)), 8.0) << "subband " << sb;
        EXPECT_LE(worst_difference(impulse(sb, -16000)), 8.0) << "subband " << sb;
    }
    Slot x{};
    x[14] = 5000;
    x[15] = 6000;
    x[16] = -6000;
    x[17] = -5000;
    std::vector<Slot> input(20, x);
    EXPECT_LE(worst_difference(input), 6.0);
}

// Full-band noise is the hardest case for the fixed-point DCT: the rounding errors of the 16
// stage-1 products add up in the odd outputs. Over 6400 samples the largest error is about a
// dozen units (10.3 to 14.5 over 30 seeds), the RMS about 2.4.
TEST(SynthesisSlot, RandomUnsaturatedInputMatchesTheStandard) {
    std::mt19937 random(1234);
    for (int amplitude : {300, 1000}) {
        std::uniform_int_distribution<int> value(-amplitude, amplitude);
        std::vector<Slot> input(200);
        for (Slot& x : input) {
            for (int16_t& s : x) s = static_cast<int16_t>(value(random));
        }
        FixedSynthesis fixed;
        ReferenceSynthesis reference;
        double worst = 0, squares = 0, loudest = 0;
        for (const Slot& x : input) {
            const Slot out = fixed.slot(x);
            const auto expected = reference.slot(x);
            for (int j = 0; j < 32; ++j) {
                const double error = out[j] - expected[j];
                worst = std::max(worst, std::fabs(error));
                squares += error * error;
                loudest = std::max(loudest, std::fabs(expected[j]));
            }
        }
        ASSERT_LT(loudest, 32000.0) << "the input must not saturate";
        EXPECT_LE(worst, 15.0) << "amplitude " << amplitude;
        EXPECT_LE(std::sqrt(squares / (32.0 * input.size())), 3.0) << "amplitude " << amplitude;
    }
}

TEST(SynthesisSlot, FullScaleImpulseSaturatesAtTheRails) {
    for (int16_t value : {16384, -16384, 32767, -32768}) {
        FixedSynthesis fixed;
        ReferenceSynthesis reference;
        bool reached_rail = false;
        for (const Slot& x : impulse(0, value)) {
            const Slot out = fixed.slot(x);
            const auto expected = reference.slot(x);
            for (int j = 0; j < 32; ++j) {
                if (expected[j] > 32767.0) {
                    EXPECT_EQ(out[j], 32767) << "value " << value;
                    reached_rail = true;
                } else if (expected[j] < -32768.0) {
                    EXPECT_EQ(out[j], -32768) << "value " << value;
                    reached_rail = true;
                } else {
                    EXPECT_NEAR(out[j], expected[j], 4.0) << "value " << value;
                }
            }
        }
        EXPECT_TRUE(reached_rail) << "value " << value;
    }
}

// All samples at -32768: the stage-2 sums of the even part are -131072, and against row 0 of
// M2 even two 16-bit values of -32768 would give a pair sum of 2^31, beyond 32 bits. Output
// samples the standard puts beyond full scale must saturate with the right sign.
TEST(SynthesisSlot, FullScaleInputKeepsTheSignOfClippedSamples) {
    Slot x;
    x.fill(-32768);
    FixedSynthesis fixed;
    ReferenceSynthesis reference;
    for (int n = 0; n < 20; ++n) {
        const Slot out = fixed.slot(x);
        const auto expected = reference.slot(x);
        for (int j = 0; j < 32; ++j) {
            if (std::fabs(expected[j]) > 40000.0) {
                EXPECT_EQ(out[j] > 0, expected[j] > 0) << "slot " << n << " output " << j;
            }
        }
    }
}

TEST(SynthesisSlot, RingOffsetCyclesEverySixteenSlots) {
    FixedSynthesis fixed;
    Slot x{};
    x[3] = 5000;
    fixed.slot(x);
    EXPECT_EQ(fixed.offset(), 960);
    int written_outside = 0;
    for (int i = 64; i < 1024; ++i) written_outside += fixed.ring()[i] != 0;
    EXPECT_EQ(written_outside, 0) << "the first V vector goes to positions 0..63";
    EXPECT_NE(std::count(fixed.ring().begin(), fixed.ring().begin() + 64, 0), 64);
    std::vector<int32_t> offsets;
    for (int n = 0; n < 16; ++n) {
        fixed.slot(Slot{});
        offsets.push_back(fixed.offset());
    }
    EXPECT_EQ(offsets.front(), 896);
    EXPECT_EQ(offsets[14], 0);
    EXPECT_EQ(offsets.back(), 960);
}

TEST(SynthesisSlot, SubbandsFromCountOnAreIgnored) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-2000, 2000);
    for (int32_t count : {0, 8, 12, 27, 30, 32}) {
        FixedSynthesis with_count, cleared;
        for (int n = 0; n < 24; ++n) {
            Slot x;
            for (int16_t& s : x) s = static_cast<int16_t>(value(random));
            Slot zeroed = x;
            std::fill(zeroed.begin() + count, zeroed.end(), 0);
            EXPECT_EQ(with_count.slot(x, count), cleared.slot(zeroed)) << "count " << count;
        }
    }
}

TEST(SynthesisSlot, SilenceAfterSoundPlaysTheTail) {
    FixedSynthesis fixed;
    Slot x{};
    x[0] = 8000;
    fixed.slot(x);
    const Slot tail = fixed.slot(x, 0);
    EXPECT_NE(std::count(tail.begin(), tail.end(), 0), 32);
}

TEST(InterleaveStereo, PairsLeftThenRight) {
    std::vector<int16_t> left(96), right(96), out(192);
    for (int i = 0; i < 96; ++i) {
        left[i] = static_cast<int16_t>(i);
        right[i] = static_cast<int16_t>(-i - 1);
    }
    zau::interleave_stereo(left.data(), right.data(), out.data(), 96);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(out[2 * i], i);
        EXPECT_EQ(out[2 * i + 1], -i - 1);
    }
}

// The synthesis entry against slot-by-slot synthesis of each channel: a Layer III granule (18
// slots, channel after channel) and Layer II slots (three, the channels side by side), with and
// without headroom.
struct OutputCase {
    int32_t nch;
    int32_t slots;
    bool side_by_side;
    int32_t headroom[2];
};

class SynthesisOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SynthesisOutput, MatchesSlotBySlotSynthesis) {
    const OutputCase& c = GetParam();
    struct Records {
        zau::SynthesisRing ring;
        int16_t stereo_scratch[2][576];
    };
    auto records = std::make_unique<Records>();
    zau::SynthesisRing& ring = records->ring;
    std::vector<int16_t> pcm(2 * 1152 + 8, 0x5555);
    int16_t* write_pos = pcm.data();
    std::vector<int16_t> values(2 * 18 * 32);
    std::mt19937 random(c.nch * 100 + c.slots);
    std::uniform_int_distribution<int> value(-3000, 3000);
    for (int16_t& v : values) v = static_cast<int16_t>(value(random));
    const int32_t count[2] = {30, 10};
    zau::SubbandSlots input{c.slots, {}, {}, {count[0], count[1]}};
    for (int32_t ch = 0; ch < 2; ++ch) {
        input.first[ch] = values.data() + (c.side_by_side ? 32 * ch : 18 * 32 * ch);
        input.stride[ch] = c.side_by_side ? 64 : 32;
        ring.headroom[ch] = c.headroom[ch];
    }

    std::vector<FixedSynthesis> expected(2);
    std::vector<int16_t> expected_pcm(c.nch * 32 * c.slots);
    for (int32_t ch = 0; ch < c.nch; ++ch) {
        for (int t = 0; t < c.slots; ++t) {
            Slot x;
            std::copy(input.first[ch] + input.stride[ch] * t, input.first[ch] + input.stride[ch] * t + 32, x.begin());
            const Slot out = expected[ch].slot(x, count[ch], c.headroom[ch]);
            for (int j = 0; j < 32; ++j) expected_pcm[(32 * t + j) * c.nch + ch] = out[j];
        }
    }

    zau::synthesize_subbands({ring, records->stereo_scratch, write_pos, c.nch}, input);
    EXPECT_EQ(write_pos, pcm.data() + expected_pcm.size());
    EXPECT_TRUE(std::equal(expected_pcm.begin(), expected_pcm.end(), pcm.begin()));
    EXPECT_EQ(pcm[expected_pcm.size()], 0x5555) << "nothing is written past the slots";
    for (int32_t ch = 0; ch < c.nch; ++ch) {
        EXPECT_EQ(ring.offset[ch], expected[ch].offset());
        EXPECT_TRUE(std::equal(expected[ch].ring().begin(), expected[ch].ring().end(), ring.values[ch]));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SynthesisOutput,
                         ::testing::Values(OutputCase{1, 18, false, {0, 0}}, OutputCase{2, 18, false, {0, 0}},
                                           OutputCase{2, 18, false, {3, 0}}, OutputCase{1, 3, true, {2, 0}},
                                           OutputCase{2, 3, true, {0, 0}}, OutputCase{2, 3, true, {0, 5}},
                                           OutputCase{2, 1, true, {1, 1}}));

}  // namespace
