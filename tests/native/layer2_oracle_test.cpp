// Layer II fixtures (tests/data/layer2, made by tests/data/make_layer2_fixtures.sh) decoded by
// this library and by libmpg123: every frame delivered, the same length and format, and an RMS
// difference within the limited-accuracy bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

constexpr double kLimitedAccuracyRms = 4.62;

struct Fixture {
    const char* name;
    int id;        // header id bit: 1 MPEG-1, 0 lower sampling frequency
    int mode;      // header mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool crc;
    int rate;
};

const Fixture kFixtures[] = {
    {"mono_32k_64", 1, 3, false, 32000},        {"stereo_44k_192_crc", 1, 0, true, 44100},
    {"joint_48k_128", 1, 1, false, 48000},      {"dual_44k_96_crc", 1, 2, true, 44100},
    {"joint_32k_64", 1, 1, false, 32000},       {"mono_48k_48_crc", 1, 3, true, 48000},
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

    const Decoded ours = decode_all(bytes);
    EXPECT_EQ(ours.end_code, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(ours.frames, count_complete_frames(bytes));
    EXPECT_EQ(ours.sampling_rate, f.rate);
    EXPECT_EQ(ours.nch, f.mode == 3 ? 1 : 2);

    const Mpg123Output oracle = decode_with_mpg123(bytes);
    ASSERT_FALSE(oracle.pcm.empty()) << "libmpg123 decoded nothing";
    EXPECT_EQ(oracle.channels, ours.nch);
    EXPECT_EQ(oracle.rate, f.rate);
    EXPECT_EQ(oracle.pcm.size(), ours.pcm.size());

    const Difference d = compare_pcm(ours.pcm.data(), ours.pcm.size(), oracle.pcm.data(), oracle.pcm.size());
    std::printf("%-20s frames %4d  rms %6.3f  max %5d\n", f.name, ours.frames, d.rms, d.max_abs);
    ASSERT_GT(d.compared, 0u);
    EXPECT_LE(d.rms, kLimitedAccuracyRms);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Layer2Oracle, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
