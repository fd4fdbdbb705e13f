// A whole stream decoded by this library and by libmpg123: every complete frame delivered, the
// same format and length, and an RMS difference within the limited-accuracy bound.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/test_support.h"

namespace zau_test {

constexpr double kLimitedAccuracyRms = 4.62;

struct OracleMatch {
    Decoded ours;
    Difference difference;
};

// Checks the stream against libmpg123 and prints the figures under `label`.
inline OracleMatch expect_matches_mpg123(const std::vector<uint8_t>& bytes, const std::string& label) {
    OracleMatch match;
    const Decoded& ours = match.ours = decode_all(bytes);
    EXPECT_EQ(ours.end_code, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(ours.frames, count_complete_frames(bytes));

    const Mpg123Output oracle = decode_with_mpg123(bytes);
    EXPECT_FALSE(oracle.pcm.empty()) << "libmpg123 decoded nothing";
    EXPECT_EQ(oracle.channels, ours.nch);
    EXPECT_EQ(oracle.rate, ours.sampling_rate);
    EXPECT_EQ(oracle.pcm.size(), ours.pcm.size());

    const Difference& d = match.difference = compare_pcm(ours.pcm.data(), ours.pcm.size(), oracle.pcm.data(), oracle.pcm.size());
    std::printf("%-28s frames %5d  values %9zu  rms %8.3f  max %5d\n", label.c_str(), ours.frames, d.compared, d.rms, d.max_abs);
    EXPECT_GT(d.compared, 0u);
    EXPECT_LE(d.rms, kLimitedAccuracyRms);
    return match;
}

}  // namespace zau_test
