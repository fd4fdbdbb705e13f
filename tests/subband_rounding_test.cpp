// The slot rounding of Layers I and II (eight values at a time where SIMD is available) against
// the rounding rule of one value: ties, values just inside and outside the 16-bit range, NaN
// and infinities, and every subband count, under every floating-point rounding mode (the rule
// does not depend on it; the fast path is taken only in the default mode).
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "decoder/subband_output.h"

namespace {

std::vector<float> interesting_values() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.5f,
                                 -0.5f,
                                 1.5f,
                                 -1.5f,
                                 2.5f,
                                 -2.5f,
                                 0.49999997f,
                                 -0.49999997f,
                                 32767.0f,
                                 32767.49f,
                                 32767.5f,
                                 32768.0f,
                                 -32768.0f,
                                 -32768.49f,
                                 -32768.5f,
                                 -32769.0f,
                                 1e9f,
                                 -1e9f,
                                 3e38f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-40000.0f, 40000.0f);
    std::uniform_int_distribution<int32_t> whole(-33000, 33000);
    for (int32_t i = 0; i < 4000; ++i) {
        values.push_back(any(rng));
        values.push_back(static_cast<float>(whole(rng)) + 0.5f);
    }
    return values;
}

class SubbandRounding : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(std::fesetround(GetParam()), 0); }
    void TearDown() override { std::fesetround(FE_TONEAREST); }
};

TEST_P(SubbandRounding, SlotRoundsEveryValueByTheRuleAndClearsFromCount) {
    const std::vector<float> values = interesting_values();
    for (int32_t count = 0; count <= 32; ++count) {
        for (size_t first = 0; first + 32 <= values.size(); first += 29) {
            std::array<int16_t, 32> out{};
            out.fill(123);
            zau::round_subband_slot(&values[first], count, out.data());
            for (int32_t sb = 0; sb < 32; ++sb) {
                const int16_t expected = sb < count ? zau::round_subband_value(values[first + sb]) : 0;
                ASSERT_EQ(out[sb], expected) << "value " << values[first + sb] << " subband " << sb << " count " << count;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoundingModes, SubbandRounding, testing::Values(FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD));

}  // namespace
