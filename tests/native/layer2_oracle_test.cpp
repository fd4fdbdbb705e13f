// Layer II fixtures (tests/data/layer2, made by tests/data/make_layer2_fixtures.sh) decoded by
// this library and by libmpg123: every frame delivered, the same length and format, and an RMS
// difference within the limited-accuracy bound.
#include <gtest/gtest.h>

#include <string>

#include "native/oracle_match.h"

using namespace zau_test;

namespace {

struct Fixture {
    const char* name;
    int id;    // header id bit: 1 MPEG-1, 0 lower sampling frequency
    int mode;  // header mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool crc;
    int rate;
};

const Fixture kFixtures[] = {
    {"mono_32k_64", 1, 3, false, 32000},      {"stereo_44k_192_crc", 1, 0, true, 44100}, {"joint_48k_128", 1, 1, false, 48000},
    {"dual_44k_96_crc", 1, 2, true, 44100},   {"joint_32k_64", 1, 1, false, 32000},      {"mono_48k_48_crc", 1, 3, true, 48000},
    {"lsf_joint_24k_64", 0, 1, false, 24000},
};

class Layer2Oracle : public ::testing::TestWithParam<Fixture> {};

TEST_P(Layer2Oracle, MatchesLibmpg123) {
    const Fixture& f = GetParam();
    const auto bytes = read_file(test_data_dir() + "/layer2/" + f.name + ".mp2");
    ASSERT_GT(bytes.size(), 4u);
    // The fixture is what it claims to be.
    EXPECT_EQ((bytes[1] >> 3) & 1, f.id);
    EXPECT_EQ((bytes[1] >> 1) & 3, 2) << "Layer II";
    EXPECT_EQ((bytes[1] & 1) == 0, f.crc);
    EXPECT_EQ(bytes[3] >> 6, f.mode);

    const OracleMatch match = expect_matches_mpg123(bytes, f.name);
    EXPECT_EQ(match.ours.sampling_rate, f.rate);
    EXPECT_EQ(match.ours.nch, f.mode == 3 ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Layer2Oracle, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
