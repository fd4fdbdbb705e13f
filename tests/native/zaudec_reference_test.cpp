// zaudec's output against libmpg123's decoding of the same file, both gapless: the same length
// exactly, and within the limited-accuracy bound of 4.62 LSB RMS.
#include <gtest/gtest.h>

#include <mpg123.h>

#include <string>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// Decodes each file twice, with zaudec as a child process and with libmpg123 inside the test, and
// compares the two results. Channels, rate and the number of values must agree exactly, while the
// samples may differ by this RMS error in 16-bit steps. The small fixtures and the larger bench
// files go through the same comparison.
constexpr double kLimitedAccuracyRms = 4.62;

struct Reference {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};

// Returns an empty Reference when the handle or the file cannot be opened; the caller treats no
// samples as a failure.
Reference decode_with_mpg123(const std::string& path) {
    Reference ref;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return ref;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears the accepted formats, then allows every rate with signed 16-bit samples only. The
    // stream thus keeps its own rate and channels, and the buffer can be read as int16_t.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i) mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(handle, &ref.rate, &ref.channels, &encoding);
        unsigned char buffer[1 << 16];
        for (;;) {
            size_t done = 0;
            const int r = mpg123_read(handle, buffer, sizeof buffer, &done);
            const auto* values = reinterpret_cast<const int16_t*>(buffer);
            // Appended before the result is looked at, because the call that reports the end may
            // still deliver data. done counts bytes, two to a value.
            ref.samples.insert(ref.samples.end(), values, values + done / 2);
            // A new format is announced, not an end, so reading goes on.
            if (r == MPG123_NEW_FORMAT) continue;
            if (r != MPG123_OK) break;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return ref;
}

// A failing ASSERT leaves only this function, so the callers' loops still go on to the next file.
void expect_matches_mpg123(const std::string& input, const ScratchDir& dir) {
    SCOPED_TRACE(input);
    const std::string output = dir.path(fs::path(input).stem().string() + ".wav");
    const ChildRun run = run_zaudec({"-q", "-o", output, input});
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav ours = read_wav(output);
    const Reference ref = decode_with_mpg123(input);
    ASSERT_FALSE(ref.samples.empty());
    EXPECT_EQ(ours.channels, ref.channels);
    EXPECT_EQ(ours.rate, ref.rate);
    EXPECT_EQ(ours.samples.size(), ref.samples.size());
    const zau_test::Difference d =
        zau_test::compare_pcm(ours.samples.data(), ours.samples.size(), ref.samples.data(), ref.samples.size());
    EXPECT_LE(d.rms, kLimitedAccuracyRms) << "max " << d.max_abs;
    std::printf("%-28s %9zu values  rms %.3f  max %d\n", fs::path(input).filename().c_str(), d.compared, d.rms, d.max_abs);
}

TEST(ZaudecReference, FixturesMatchLibmpg123) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    for (const char* name : {"tone.mp2", "vbr.mp3"}) expect_matches_mpg123(zau_test::test_data_dir() + "/sources/" + name, dir);
}

TEST(ZaudecReference, BenchFilesMatchLibmpg123) {
    ZAU_REQUIRE_ZAUDEC();
    const std::string bench = zau_test::bench_dir();
    ZAU_REQUIRE_DIR(bench);
    ScratchDir dir;
    std::vector<std::string> files;
    for (const char* suffix : {".mp2", ".mp3"}) {
        // list_files returns names without their suffix, so it is put back here.
        for (const std::string& stem : zau_test::list_files(bench, suffix)) files.push_back(bench + "/" + stem + suffix);
    }
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) expect_matches_mpg123(file, dir);
}

}  // namespace
