// The hybrid filterbank against a double-precision rendering of the standard's (alias
// reduction, IMDCT, windows, overlap-add, frequency inversion) over granule sequences that
// switch between long, start, short, stop and mixed blocks; the two transforms against their
// defining sums; and the subband counts handed to the synthesis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "layer3/layer3_channels.h"
#include "layer3/requantize.h"
#include "synthesis/hybrid_filterbank.h"
#include "synthesis/imdct.h"
#include "synthesis/polyphase.h"
#include "synthesis/imdct_window.h"

namespace {

// Tests built on HybridFilterbank put a granule into channel 0 of a Records object and pass it to
// zau::hybrid_synthesis through filter(). In run() the same spectrum also goes to
// ReferenceFilterbank, and samples and counts are compared afterwards. Both sides carry overlap
// from one granule to the next, so a test's run() calls form one stream: their order matters, and
// a granule given to only one side would spoil later comparisons. The Imdct tests need no such
// state and check the transforms alone.
constexpr double kPi = 3.14159265358979323846;

// Covers i from 0 to 35. Type 3 is type 1 mirrored: its value at i equals that of type 1 at 35 -
// i, for example 11 and 24.
double long_window(int block_type, int i) {
    const double normal = std::sin(kPi / 36 * (i + 0.5));
    switch (block_type) {
        case 1: return i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0;
        case 3: return i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
        default: return normal;
    }
}

// The standard's hybrid synthesis of one channel in double precision.
class ReferenceFilterbank {
public:
    // out[n][sb]: time slot n of subband sb, before rounding.
    void granule(const float* spectrum, int block_type, bool mixed, double out[18][32]) {
        // Alias reduction works in place, so it runs on a copy and leaves the caller's spectrum
        // intact.
        double xr[576];
        std::copy(spectrum, spectrum + 576, xr);
        // The loop starts at 1, so 32 gives 31 boundaries, 2 gives only the one between subbands 0
        // and 1, and 0 gives none.
        const int boundaries = block_type != 2 ? 32 : mixed ? 2 : 0;
        static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int s = 1; s < boundaries; ++s) {
            for (int i = 0; i < 8; ++i) {
                const double cs = 1 / std::sqrt(1 + c[i] * c[i]);
                const double ca = c[i] / std::sqrt(1 + c[i] * c[i]);
                const double a = xr[18 * s - 1 - i];
                const double b = xr[18 * s + i];
                xr[18 * s - 1 - i] = a * cs - b * ca;
                xr[18 * s + i] = b * cs + a * ca;
            }
        }
        for (int sb = 0; sb < 32; ++sb) {
            const double* x = xr + 18 * sb;
            double z[36] = {};
            // The two lowest subbands of a mixed block take the normal window and the long
            // transform, whatever the block type.
            const int type = mixed && sb < 2 ? 0 : block_type;
            if (type != 2) {
                for (int i = 0; i < 36; ++i) {
                    double sum = 0;
                    for (int k = 0; k < 18; ++k) sum += x[k] * std::cos(kPi / 72 * (2 * i + 19) * (2 * k + 1));
                    z[i] = sum * long_window(type, i);
                }
            } else {
                for (int w = 0; w < 3; ++w) {
                    for (int i = 0; i < 12; ++i) {
                        double sum = 0;
                        for (int k = 0; k < 6; ++k) sum += x[6 * w + k] * std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1));
                        // Window w lands on outputs 6 + 6w to 17 + 6w, so neighbours share six
                        // outputs and must be added. Outputs 0 to 5 and 30 to 35 stay zero.
                        z[6 + 6 * w + i] += sum * std::sin(kPi / 12 * (i + 0.5));
                    }
                }
            }
            for (int n = 0; n < 18; ++n) {
                const double v = z[n] + overlap_[sb][n];
                out[n][sb] = (sb & 1) && (n & 1) ? -v : v;
                // The old tail has to be used in the sum above before this granule's second half
                // replaces it.
                overlap_[sb][n] = z[18 + n];
            }
        }
    }

private:
    double overlap_[32][18] = {};
};

struct GranuleCase {
    int block_type;
    bool mixed;
    int lines;  // leading lines of xr that carry values
};

// The subband count that requantisation hands over for `lines` leading values.
int32_t subbands_for(int lines) { return std::min(32, (lines + 8) / 18 + 1); }

class HybridFilterbank : public ::testing::Test {
protected:
    void SetUp() override {
        zau::build_requant_tables();
        // A new object for each test starts with zero overlap, matching the reference's.
        stream_ = std::make_unique<Records>();
    }

    // Runs both filterbanks on one granule of random values and compares every subband written.
    void run(const GranuleCase& c, int granule_index) {
        SCOPED_TRACE(testing::Message() << "granule " << granule_index << ", block type " << c.block_type
                                        << (c.mixed ? " mixed" : "") << ", lines " << c.lines);
        SideInfo& si = stream_->side_info;
        si.window_switching_flag[0][0] = c.block_type != 0;
        si.block_type[0][0] = c.block_type;
        si.mixed_block_flag[0][0] = c.mixed;
        float* xr = stream_->xr[0];
        std::uniform_real_distribution<float> value(-700.0f, 700.0f);
        // The reference transforms all 576 lines, while the filterbank is told only a subband
        // count, so the lines past c.lines must be zero for the two to agree.
        for (int i = 0; i < 576; ++i) xr[i] = i < c.lines ? value(random_) : 0.0f;
        // The 8 allows for alias reduction carrying values across a boundary: 153 lines give 9
        // subbands, 162 give 10. Even 0 lines give 1.
        const int32_t n = subbands_for(c.lines);
        // Worked out before filter() runs, because that call replaces the previous count. With 3
        // subbands after 9, the larger is 9, rounded up to the even 10.
        const int32_t expected_count = (std::max(n, stream_->prev_subband_count[0]) + 1) & ~1;
        stream_->subband_count[0] = n;
        for (auto& slot : stream_->hybrid_out[0]) std::fill(slot, slot + 32, int16_t{0x5A5A});

        double expected[18][32];
        // Runs ahead of filter(), which is handed the same array, so the reference sees the values
        // exactly as generated.
        reference_.granule(xr, c.block_type, c.mixed, expected);
        filter();

        ASSERT_EQ(stream_->subband_count[0], expected_count);
        // The count kept for the next granule is n itself, not the extended one; otherwise a tail
        // would go on extending later counts.
        EXPECT_EQ(stream_->prev_subband_count[0], n);
        for (int sb = 0; sb < 32; ++sb) {
            for (int t = 0; t < 18; ++t) {
                const double want = std::nearbyint(expected[t][sb]);
                ASSERT_LT(std::fabs(want), 32767.0) << "reference out of the 16-bit range";
                const int16_t got = stream_->hybrid_out[0][t][sb];
                if (sb < expected_count) {
                    ASSERT_LE(std::fabs(got - want), 1.0) << "subband " << sb << ", slot " << t;
                } else {
                    // The reference must round to zero here too, which shows that the count did
                    // not cut off audible output.
                    ASSERT_EQ(want, 0.0) << "subband " << sb << " should be silent";
                    ASSERT_EQ(got, 0x5A5A) << "subband " << sb << " should be left alone";
                }
            }
        }
    }

    // Channel 0 of granule 0 through the filterbank.
    void filter() {
        // The counts must refer to the records' own fields, since the tests read the updated
        // values back from stream_.
        const zau::HybridChannel channel{stream_->xr[0], stream_->imdct_overlap[0], stream_->hybrid_out[0],
                                         stream_->subband_count[0], stream_->prev_subband_count[0]};
        zau::hybrid_synthesis(stream_->side_info, 0, 0, channel, stream_->synthesis);
    }

    // The filterbank's records: the channel state, the overlap and the synthesis history.
    struct Records : zau::Layer3Channels {
        float imdct_overlap[2][576];
        zau::SynthesisRing synthesis;
    };
    std::unique_ptr<Records> stream_;
    ReferenceFilterbank reference_;
    // The fixed seed makes each test's values repeatable.
    std::mt19937 random_{1234};
};

TEST_F(HybridFilterbank, MatchesTheStandardAcrossBlockSwitches) {
    // The {2, false, 0} entry follows a granule with 32 subbands, so almost all its output comes
    // from overlap alone.
    const GranuleCase sequence[] = {
        {0, false, 576}, {1, false, 400}, {2, false, 576}, {2, false, 150}, {3, false, 260}, {0, false, 162},
        {0, false, 40},  {1, true, 300},  {2, true, 576},  {2, true, 30},   {2, true, 100},  {3, true, 500},
        {0, false, 576}, {2, false, 0},   {3, false, 20},  {0, false, 0},   {0, false, 0},
    };
    int index = 0;
    for (const GranuleCase& c : sequence) run(c, index++);
}

TEST_F(HybridFilterbank, EveryShortSubbandCountIsTransformed) {
    int index = 0;
    // Requantisation's rule turns 18 * subbands lines into one subband more, so the counts run
    // from 1 to 32, with 32 occurring twice.
    for (int subbands = 0; subbands <= 32; ++subbands) run({2, false, 18 * subbands}, index++);
}

TEST_F(HybridFilterbank, TailsOfTheLastGranuleExtendTheCount) {
    run({0, false, 9 * 18 - 9}, 0);  // 9 subbands
    ASSERT_EQ(stream_->subband_count[0], 10);
    run({0, false, 2 * 18 + 1}, 1);  // 3 subbands after 9: the tails of 3..9 come out
    EXPECT_EQ(stream_->subband_count[0], 10);
    for (int sb = 3; sb < 10; ++sb) {
        // The filterbank's overlap is ordered by slot, then subband, unlike the reference's. These
        // tails have been played out and must be cleared, or they would sound again.
        for (int n = 0; n < 18; ++n) EXPECT_EQ(stream_->imdct_overlap[0][32 * n + sb], 0.0f);
    }
}

TEST_F(HybridFilterbank, SilenceWritesNothing) {
    for (auto& slot : stream_->hybrid_out[0]) std::fill(slot, slot + 32, int16_t{7});
    // A count of 0 never arises in run(), where even an empty granule hands over 1.
    stream_->subband_count[0] = 0;
    filter();
    EXPECT_EQ(stream_->subband_count[0], 0);
    for (auto& slot : stream_->hybrid_out[0]) {
        for (int sb = 0; sb < 32; ++sb) EXPECT_EQ(slot[sb], 7);
    }
}

TEST_F(HybridFilterbank, LoudOutputRaisesTheSynthesisHeadroom) {
    // One value in subband 0's lowest line: every slot of subband 0 is a multiple of it, the
    // first ones far outside the 16-bit range. The granule is written 2^h below the subband
    // scale, h the fewest bits that bring it within range (at most 12; beyond that it is held
    // at the limits).
    for (const float loud : {3.0e6f, -3.0e6f, 3.0e9f}) {
        SCOPED_TRACE(loud);
        // Fresh records keep the previous value's overlap and headroom out of this one.
        stream_ = std::make_unique<Records>();
        stream_->xr[0][0] = loud;
        stream_->subband_count[0] = 1;
        float copy[18] = {loud};
        float y[36];
        zau::imdct36(copy, y);
        double peak = 0;
        // Only the first 18 outputs count: the overlap is empty, and the second half is merely
        // saved for the next granule.
        for (int n = 0; n < 18; ++n) peak = std::max(peak, std::fabs(double(y[n] * zau::ImdctWindowTable[0][n])));
        // The limit is 32767.5 because a value from there up would round to 32768. A peak of 2.0e6
        // needs 6 bits: divided by 32 it is 62500, by 64 it is 31250.
        int headroom = 0;
        while (headroom < zau::kMaxHeadroom && peak / std::ldexp(1.0, headroom) >= 32767.5) ++headroom;
        filter();
        EXPECT_EQ(stream_->synthesis.headroom[0], headroom);
        for (int n = 0; n < 18; ++n) {
            // Subband 0 is even, so no slot changes sign. Dividing by a power of two is exact
            // here, which allows an exact comparison.
            const double v = static_cast<double>(y[n] * zau::ImdctWindowTable[0][n]) / std::ldexp(1.0, headroom);
            const double want = std::clamp(std::nearbyint(v), -32768.0, 32767.0);
            EXPECT_EQ(stream_->hybrid_out[0][n][0], want) << "slot " << n;
        }
    }
}

TEST(Imdct, ThirtySixPointOutputsTimesPostScaleAreTheTransform) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int trial = 0; trial < 20; ++trial) {
        float in[18];
        for (float& v : in) v = value(random);
        float work[18];
        // The transform gets a copy because the defining sum below still needs the original input.
        std::copy(in, in + 18, work);
        float y[36];
        zau::imdct36(work, y);
        for (int i = 0; i < 36; ++i) {
            double x = 0;
            for (int k = 0; k < 18; ++k) x += in[k] * std::cos(kPi / 72 * (2 * i + 19) * (2 * k + 1));
            EXPECT_NEAR(y[i] * zau::imdct_post_scale[i], x, 0.01) << "output " << i;
        }
    }
}

TEST(Imdct, TwelvePointTransformsAreWindowedAndOverlapped) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int trial = 0; trial < 20; ++trial) {
        float in[18];
        for (float& v : in) v = value(random);
        float out[36];
        zau::imdct12x3(in, out);
        double want[36] = {};
        for (int w = 0; w < 3; ++w) {
            for (int i = 0; i < 12; ++i) {
                double sum = 0;
                for (int k = 0; k < 6; ++k) sum += in[6 * w + k] * std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1));
                // imdct12x3 is expected to return windowed, overlapped values, so the sine belongs
                // in the expected sum and no post scale is applied to its output.
                want[6 + 6 * w + i] += std::sin(kPi / 12 * (i + 0.5)) * sum;
            }
        }
        // All 36 outputs are compared, including the six at each end that no window reaches and
        // that must be zero.
        for (int i = 0; i < 36; ++i) EXPECT_NEAR(out[i], want[i], 0.01) << "output " << i;
    }
}

}  // namespace
