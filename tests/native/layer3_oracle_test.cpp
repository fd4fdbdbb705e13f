// Layer III on real music: every Layer III file of the benchmark corpus decoded by this library
// and by libmpg123, the same format and length, and an RMS difference within the
// limited-accuracy bound over the whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

TEST(Layer3Oracle, BenchmarkFilesMatchLibmpg123) {
    const std::string dir = bench_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir, ".mp3");
    ASSERT_FALSE(names.empty()) << "no Layer III file in " << dir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Difference d = difference_from_mpg123(read_file(dir + "/" + name + ".mp3"), name);
        ASSERT_GT(d.compared, 0u);
        EXPECT_LE(d.rms, kLimitedAccuracyRms);
    }
}

}  // namespace
