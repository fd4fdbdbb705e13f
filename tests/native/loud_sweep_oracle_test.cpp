// A loud Layer III sweep (tests/data/loud_sweep, made by its script) decoded by this library
// and by libmpg123. Its high subbands drive the synthesis DCT's butterflies just past 16 bits,
// where the SIMD slot synthesis must notice and redo the slot in full width; a missed slot
// shows as a burst of errors in the thousands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

constexpr double kLimitedAccuracyRms = 4.62;

TEST(LoudSweepOracle, MatchesLibmpg123) {
    const auto bytes = read_file(test_data_dir() + "/loud_sweep/sweep_9k_13k_320.mp3");
    ASSERT_GT(bytes.size(), 4u);
    // MPEG-1 Layer III, 320 kbit/s, 44.1 kHz, mono.
    EXPECT_EQ(bytes[1] & 0x0E, 0x0A);
    EXPECT_EQ(bytes[2] >> 4, 14);
    EXPECT_EQ((bytes[2] >> 2) & 3, 0);
    EXPECT_EQ(bytes[3] >> 6, 3);

    const Decoded ours = decode_all(bytes);
    EXPECT_EQ(ours.end_code, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(ours.frames, count_complete_frames(bytes));
    EXPECT_EQ(ours.nch, 1);

    const Mpg123Output oracle = decode_with_mpg123(bytes);
    ASSERT_FALSE(oracle.pcm.empty()) << "libmpg123 decoded nothing";
    EXPECT_EQ(oracle.channels, ours.nch);
    EXPECT_EQ(oracle.rate, ours.sampling_rate);
    EXPECT_EQ(oracle.pcm.size(), ours.pcm.size());

    const Difference d = compare_pcm(ours.pcm.data(), ours.pcm.size(), oracle.pcm.data(), oracle.pcm.size());
    std::printf("frames %d  values %zu  rms %.3f  max %d\n", ours.frames, d.compared, d.rms, d.max_abs);
    ASSERT_GT(d.compared, 0u);
    EXPECT_LE(d.rms, kLimitedAccuracyRms);
}

}  // namespace
