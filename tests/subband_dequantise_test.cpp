// The lane dequantisation of Layers I and II: every SIMD variant this machine runs against the
// plain one, bit for bit, samples and their 16-bit values, on every run shape (each start and
// end within a channel, odd and even lane counts, channel 1 taking channel 0's codes, values
// rounded first or not), with codes and constants from the real tables' range and beyond it
// (samples past the 16-bit range), under every rounding mode; and the runs a frame's
// allocation gives.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/subband_dequantise.h"
#include "decoder/subband_output.h"

namespace {

constexpr int32_t kSlots = 3;
constexpr int32_t kChannelLanes = zau::kDequantiseLanes / 2;

// Constants of every kind the decoders set: plain steps 2^-b with offsets near -1, grouped
// steps of 1 with offset 0, Layer I's rounded steps and offsets, zero lanes, and arbitrary
// doubles; factors up to twice the largest scale factor.
void fill_plan(std::mt19937& random, zau::DequantisePlan& plan) {
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> bits(2, 16);
    std::uniform_real_distribution<double> any(-3.0, 3.0);
    std::uniform_real_distribution<double> factor(0.0, 65536.0);
    for (int32_t lane = 0; lane < zau::kDequantiseLanes; ++lane) {
        const int32_t b = bits(random);
        switch (kind(random)) {
            case 0: plan.step[lane] = 0.0, plan.offset[lane] = 0.0; break;
            case 1: plan.step[lane] = std::ldexp(1.0, 1 - b), plan.offset[lane] = std::ldexp(1.0, 1 - b) - 1.0 + 1e-12; break;
            case 2: plan.step[lane] = 1.0, plan.offset[lane] = 0.0; break;
            case 3: plan.step[lane] = 2.0 / ((1 << b) - 1), plan.offset[lane] = -((1 << b) - 2.0) / ((1 << b) - 1); break;
            default: plan.step[lane] = any(random), plan.offset[lane] = any(random); break;
        }
        for (int32_t part = 0; part < zau::kDequantiseParts; ++part) {
            plan.factor[part][lane] = static_cast<float>(lane % 7 == 0 ? 65536.0 : factor(random));
        }
    }
}

void fill_codes(std::mt19937& random, int32_t* codes) {
    std::uniform_int_distribution<int32_t> code(-8, 65535);
    for (int32_t i = 0; i < kSlots * zau::kDequantiseLanes; ++i) codes[i] = i % 11 == 0 ? 65535 : code(random);
}

class Dequantise : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        saved_ = std::fegetround();
        ASSERT_EQ(std::fesetround(GetParam()), 0);
    }
    void TearDown() override { std::fesetround(saved_); }

private:
    int saved_ = FE_TONEAREST;
};

TEST_P(Dequantise, EveryVariantMatchesThePlainOneOnEveryRun) {
    const zau::DequantiseSlots plain = zau::dequantise_variant(zau::DequantiseVariant::plain);
    ASSERT_NE(plain, nullptr);
    std::mt19937 random(12345);
    zau::DequantisePlan plan;
    fill_plan(random, plan);
    alignas(16) int32_t codes[kSlots * zau::kDequantiseLanes];
    fill_codes(random, codes);
    int32_t variants = 0;
    for (const zau::DequantiseVariant variant : {zau::DequantiseVariant::sse2, zau::DequantiseVariant::avx2}) {
        const zau::DequantiseSlots dequantise = zau::dequantise_variant(variant);
        if (dequantise == nullptr) continue;
        ++variants;
        for (int32_t first = 0; first <= kChannelLanes; ++first) {
            for (int32_t end = first; end <= kChannelLanes; ++end) {
                for (int32_t form = 0; form < 3; ++form) {
                    // Channel 0's own codes, rounded first or not; channel 1's lanes with channel 0's codes.
                    const int32_t base = form == 2 ? kChannelLanes : 0;
                    plan.run_count = 1;
                    plan.runs[0] = {base + first, base + end, form == 2 ? kChannelLanes : 0, form == 1};
                    const int32_t part = (first + end) % zau::kDequantiseParts;
                    const int32_t slots = end % 2 == 0 ? kSlots : 1;
                    float expected[kSlots * zau::kDequantiseLanes];
                    float actual[kSlots * zau::kDequantiseLanes];
                    int16_t expected_values[kSlots * zau::kDequantiseLanes];
                    int16_t actual_values[kSlots * zau::kDequantiseLanes];
                    std::memset(expected, 0x7f, sizeof expected);
                    std::memset(actual, 0x7f, sizeof actual);
                    std::memset(expected_values, 0x55, sizeof expected_values);
                    std::memset(actual_values, 0x55, sizeof actual_values);
                    plain(plan, part, codes, slots, expected, expected_values);
                    dequantise(plan, part, codes, slots, actual, actual_values);
                    ASSERT_EQ(std::memcmp(expected, actual, sizeof expected), 0)
                        << "variant " << static_cast<int>(variant) << " lanes " << base + first << ".." << base + end << " form "
                        << form << " slots " << slots;
                    // In other rounding modes the caller rounds the samples again.
                    if (GetParam() == FE_TONEAREST) {
                        ASSERT_EQ(std::memcmp(expected_values, actual_values, sizeof expected_values), 0)
                            << "variant " << static_cast<int>(variant) << " lanes " << base + first << ".." << base + end;
                    }
                }
            }
        }
    }
    if (variants == 0) GTEST_SKIP() << "no SIMD variant runs here";
}

INSTANTIATE_TEST_SUITE_P(RoundingModes, Dequantise, testing::Values(FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD));

// Known values: a plain code, a grouped step and a joint stereo lane whose value rounded to
// single precision first gives another float than the exact one.
TEST(Dequantise, PlainComputesTheFormulaInDoublePrecision) {
    zau::DequantisePlan plan;
    zau::clear_dequantise_plan(plan);
    plan.step[0] = 0.125;
    plan.offset[0] = -0.99975585937;
    plan.factor[1][0] = 34952.535f;
    plan.step[1] = 1.0;
    plan.factor[1][1] = 10922.667f;
    plan.step[2] = 1.0 / 7.0;
    plan.offset[2] = 0.3;
    plan.factor[1][2] = 34952.535f;
    plan.run_count = 2;
    plan.runs[0] = {0, 2, 0, false};
    plan.runs[1] = {2, 4, 0, true};
    const int32_t codes[zau::kDequantiseLanes] = {7, -2, 4, 0};
    float out[zau::kDequantiseLanes] = {};
    int16_t values[zau::kDequantiseLanes] = {};
    zau::dequantise_variant(zau::DequantiseVariant::plain)(plan, 1, codes, 1, out, values);
    EXPECT_EQ(out[0], static_cast<float>((7 * 0.125 - 0.99975585937) * static_cast<double>(34952.535f)));
    EXPECT_EQ(out[1], static_cast<float>(-2.0 * static_cast<double>(10922.667f)));
    const double value = 4 * (1.0 / 7.0) + 0.3;
    EXPECT_EQ(out[2], static_cast<float>(static_cast<double>(static_cast<float>(value)) * static_cast<double>(34952.535f)));
    EXPECT_NE(out[2], static_cast<float>(value * static_cast<double>(34952.535f)));
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_FALSE(std::signbit(out[3]));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(values[i], zau::round_subband_value(out[i])) << i;
}

struct RunsCase {
    const char* name;
    int32_t nch, subbands, bound;
    bool round_joint;
    int32_t last_allocated[2];  // per channel, -1 for none
    std::vector<zau::DequantiseRun> runs;
};

TEST(Dequantise, RunsCoverTheAllocatedLanesInFours) {
    const RunsCase cases[] = {
        {"mono", 1, 30, 0, true, {26, -1}, {{0, 28, 0, false}}},
        {"mono silent", 1, 27, 0, true, {-1, -1}, {}},
        {"stereo", 2, 27, 27, true, {26, 9}, {{0, 28, 0, false}, {32, 44, 0, false}}},
        {"joint", 2, 30, 8, true, {29, 20}, {{0, 8, 0, false}, {8, 32, 0, true}, {32, 40, 0, false}, {40, 56, 32, false}}},
        {"joint, Layer I", 2, 32, 4, false, {31, 3}, {{0, 4, 0, false}, {4, 32, 0, false}, {32, 36, 0, false}}},
        {"joint above the allocation", 2, 30, 16, true, {5, 2}, {{0, 8, 0, false}, {32, 36, 0, false}}},
    };
    for (const RunsCase& c : cases) {
        int32_t allocation[2][32] = {};
        for (int32_t ch = 0; ch < 2; ++ch) {
            if (c.last_allocated[ch] >= 0) allocation[ch][c.last_allocated[ch]] = 1;
            if (c.last_allocated[ch] > 0) allocation[ch][0] = 3;
        }
        zau::DequantisePlan plan;
        zau::set_dequantise_runs(plan, allocation, c.nch, c.subbands, c.bound, c.round_joint);
        ASSERT_EQ(plan.run_count, static_cast<int32_t>(c.runs.size())) << c.name;
        for (int32_t r = 0; r < plan.run_count; ++r) {
            const zau::DequantiseRun& run = plan.runs[r];
            const zau::DequantiseRun& want = c.runs[static_cast<size_t>(r)];
            EXPECT_EQ(run.first, want.first) << c.name << " run " << r;
            EXPECT_EQ(run.end, want.end) << c.name << " run " << r;
            EXPECT_EQ(run.code_shift, want.code_shift) << c.name << " run " << r;
            EXPECT_EQ(run.rounded, want.rounded) << c.name << " run " << r;
        }
    }
}

}  // namespace
