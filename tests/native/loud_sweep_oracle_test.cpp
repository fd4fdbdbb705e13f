// A loud Layer III sweep (tests/data/loud_sweep, made by its script) decoded by this library
// and by libmpg123. Its high subbands drive the synthesis DCT's butterflies just past 16 bits,
// where the SIMD slot synthesis must notice and redo the slot in full width; a missed slot
// shows as a burst of errors in the thousands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/oracle_match.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

TEST(LoudSweepOracle, MatchesLibmpg123) {
    const auto bytes = read_file(test_data_dir() + "/loud_sweep/sweep_9k_13k_320.mp3");
    ASSERT_GT(bytes.size(), 4u);
    // MPEG-1 Layer III, 320 kbit/s, 44.1 kHz, mono.
    EXPECT_EQ(bytes[1] & 0x0E, 0x0A);
    EXPECT_EQ(bytes[2] >> 4, 14);
    EXPECT_EQ((bytes[2] >> 2) & 3, 0);
    EXPECT_EQ(bytes[3] >> 6, 3);

    EXPECT_EQ(expect_matches_mpg123(bytes, "sweep_9k_13k_320").ours.nch, 1);
}

}  // namespace
