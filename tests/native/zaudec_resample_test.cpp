// zaudec --rate: libsoxr (the default) removes what lies above the new Nyquist frequency and
// keeps the passband; the library's linear converter (--resampler linear) folds it back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// 48 kHz mono: 0.5 s of 1 kHz, then 0.5 s of 11 kHz, both at -6 dBFS; as an elementary
// stream (read through the reader) or in a program stream (read through the container source).
std::string two_tones(const char* form = "mp2") { return zau_test::test_data_dir() + "/resample/two_tones." + form; }

// The amplitude (dB full scale) of the sine at frequency in the samples of [from, to) seconds,
// through a Hann window.
double level_db(const Wav& wav, double frequency, double from, double to) {
    const size_t begin = static_cast<size_t>(from * wav.rate);
    const size_t end = std::min(static_cast<size_t>(to * wav.rate), wav.samples.size());
    std::complex<double> sum = 0;
    double weight = 0;
    for (size_t i = begin; i < end; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - begin) / static_cast<double>(end - begin));
        sum += w * wav.samples[i] / 32768.0 * std::polar(1.0, -2 * M_PI * frequency * static_cast<double>(i) / wav.rate);
        weight += w;
    }
    return 20 * std::log10(std::max(2 * std::abs(sum) / weight, 1e-12));
}

Wav convert(const ScratchDir& dir, const std::string& name, std::vector<std::string> extra, const char* form = "mp2") {
    std::vector<std::string> args = {"-q", "--rate", "16000", "-o", dir.path(name)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(two_tones(form));
    const ChildRun run = run_zaudec(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return read_wav(dir.path(name));
}

TEST(ZaudecResample, SoxrRemovesWhatLiesAboveTheNewNyquistFrequencyAndKeepsThePassband) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("source.wav"), two_tones()}).status, 0);
    const Wav source = read_wav(dir.path("source.wav"));
    ASSERT_EQ(source.rate, 48000);
    const double low = level_db(source, 1000, 0.1, 0.4);
    const double high = level_db(source, 11000, 0.6, 0.9);
    ASSERT_NEAR(low, -6, 0.5);
    ASSERT_NEAR(high, -6, 0.5);

    struct Case {
        std::vector<std::string> args;
        bool band_limited;
        const char* form;
    };
    const std::vector<Case> cases = {{{}, true, "mp2"},
                                     {{"--resampler", "soxr"}, true, "mp2"},
                                     {{"--resampler", "LINEAR"}, false, "mp2"},
                                     {{}, true, "mpg"},
                                     {{"--resampler", "linear"}, false, "mpg"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + (c.args.empty() ? "default" : c.args.back()));
        const Wav out = convert(dir, "out" + std::to_string(n++) + ".wav", c.args, c.form);
        ASSERT_EQ(out.rate, 16000);
        EXPECT_NEAR(static_cast<double>(out.samples.size()), 16000, 200);
        // 11 kHz folds back to 16 - 11 = 5 kHz.
        const double rejection = high - level_db(out, 5000, 0.6, 0.9);
        if (c.band_limited) {
            EXPECT_GE(rejection, 80);
        } else {
            EXPECT_LT(rejection, 20) << "the linear converter folds the tone back";
        }
        EXPECT_NEAR(level_db(out, 1000, 0.1, 0.4), low, 0.1) << "the passband tone changed its level";
    }
}

TEST(ZaudecResample, SoxrOutputIsTheSameOnEveryRun) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const Wav first = convert(dir, "a.wav", {});
    const Wav second = convert(dir, "b.wav", {});
    ASSERT_FALSE(first.samples.empty());
    EXPECT_EQ(first.samples, second.samples);
}

TEST(ZaudecResample, RefusesAnUnknownResampler) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const ChildRun run = run_zaudec({"--rate", "16000", "--resampler", "cubic", "-o", dir.path("x.wav"), two_tones()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--resampler"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path("x.wav")));
}

}  // namespace
