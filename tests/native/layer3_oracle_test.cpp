// Layer III on real music: every Layer III file of the benchmark corpus decoded by this library
// and by libmpg123, the same format and length, and an RMS difference within the
// limited-accuracy bound over the whole file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

constexpr double kLimitedAccuracyRms = 4.62;

TEST(Layer3Oracle, BenchmarkFilesMatchLibmpg123) {
    const std::string dir = bench_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir, ".mp3");
    ASSERT_FALSE(names.empty()) << "no Layer III file in " << dir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto bytes = read_file(dir + "/" + name + ".mp3");
        const Decoded ours = decode_all(bytes);
        EXPECT_EQ(ours.end_code, ZAU_ERR_END_OF_DATA);
        EXPECT_EQ(ours.frames, count_complete_frames(bytes));

        const Mpg123Output oracle = decode_with_mpg123(bytes);
        ASSERT_FALSE(oracle.pcm.empty()) << "libmpg123 decoded nothing";
        EXPECT_EQ(oracle.channels, ours.nch);
        EXPECT_EQ(oracle.rate, ours.sampling_rate);
        EXPECT_EQ(oracle.pcm.size(), ours.pcm.size());

        const Difference d = compare_pcm(ours.pcm.data(), ours.pcm.size(), oracle.pcm.data(), oracle.pcm.size());
        std::printf("%-28s frames %5d  values %9zu  rms %6.3f  max %5d\n", name.c_str(), ours.frames, d.compared,
                    d.rms, d.max_abs);
        ASSERT_GT(d.compared, 0u);
        EXPECT_LE(d.rms, kLimitedAccuracyRms);
    }
}

}  // namespace
