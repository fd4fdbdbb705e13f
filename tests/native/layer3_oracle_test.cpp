// Layer III on real music: every Layer III file of the benchmark corpus decoded by this library
// and by libmpg123, the same format and length, and an RMS difference within the
// limited-accuracy bound over the whole file.
#include <gtest/gtest.h>

#include <string>

#include "native/oracle_match.h"

using namespace zau_test;

namespace {

TEST(Layer3Oracle, BenchmarkFilesMatchLibmpg123) {
    const std::string dir = bench_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir, ".mp3");
    ASSERT_FALSE(names.empty()) << "no Layer III file in " << dir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        expect_matches_mpg123(read_file(dir + "/" + name + ".mp3"), name);
    }
}

}  // namespace
