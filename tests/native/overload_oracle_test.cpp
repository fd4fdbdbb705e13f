// Layer I and II streams whose subband samples add up beyond full scale in the synthesis
// (tests/data/overload, made by make_overload_fixtures.py there) decoded by this library and by
// libmpg123: the loud part reproduced within the limited-accuracy bound, and the quiet part
// after it too; and the synthesis headroom that the loud part raises falls back to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "api/audio_stream.h"
#include "native/oracle_match.h"

using namespace zau_test;

namespace {

struct Fixture {
    const char* name;
    int layer;  // header code: 3 Layer I, 2 Layer II
    int mode;   // header mode: 0 stereo, 3 mono
};

const Fixture kFixtures[] = {
    {"layer1_peak_1_4.mp1", 3, 3},
    {"layer1_peak_2_0.mp1", 3, 3},
    {"layer2_peak_1_4.mp2", 2, 3},
    {"layer2_peak_2_0.mp2", 2, 0},
};

class OverloadOracle : public ::testing::TestWithParam<Fixture> {};

TEST_P(OverloadOracle, MatchesLibmpg123) {
    const Fixture& f = GetParam();
    const auto bytes = read_file(test_data_dir() + "/overload/" + f.name);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ((bytes[1] >> 1) & 3, f.layer);
    EXPECT_EQ(bytes[3] >> 6, f.mode);

    const OracleMatch match = expect_matches_mpg123(bytes, f.name);
    EXPECT_EQ(match.ours.nch, f.mode == 3 ? 1 : 2);
}

// The loud part raises the synthesis headroom of the loud channel only, and the quiet part
// brings it back to 0.
TEST_P(OverloadOracle, HeadroomRisesAndFallsAgain) {
    const Fixture& f = GetParam();
    MemoryStream memory(read_file(test_data_dir() + "/overload/" + f.name));
    ASSERT_EQ(memory.create_result(), 0);
    int32_t highest[2] = {0, 0};
    AudioFrame* frame = nullptr;
    int32_t frames = 0;
    while (zauGetNextAudioFrame(memory.stream(), &frame) == 0) {
        ++frames;
        for (int ch = 0; ch < 2; ++ch) highest[ch] = std::max(highest[ch], memory.stream()->synthesis.headroom[ch]);
    }
    EXPECT_GT(frames, 0);
    EXPECT_GE(highest[0], 1) << "the fixture overloads";
    EXPECT_EQ(highest[1], 0) << "the second channel, if any, stays quiet";
    EXPECT_EQ(memory.stream()->synthesis.headroom[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OverloadOracle, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name = info.param.name;
    return name.substr(0, name.find('.'));
});

}  // namespace
