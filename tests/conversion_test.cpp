// Sample-rate conversion of the stream's frame: the output of successive frames is one linear
// interpolation of the whole input signal, it never leaves the frame buffer, and the cases
// that cannot be converted are refused without changing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// Feeds a known synthetic signal through the library's in-place frame conversion and compares the
// result with a separate double-precision interpolation. A run helper fetches a silent frame,
// overwrites its PCM with the next stretch of the signal and records what it wrote, because the
// conversion later replaces those samples. A conversion needs a prior init call on the same
// stream, and the interpolation phase then carries on from frame to frame, so the frames of a run
// have to be converted in order. Further tests pin the accepted target rates, empty frames, and
// the refusals, after which frame and converter state must be as before.
constexpr int32_t kFrameSamples = 1152;
// Counts 16-bit values, not samples per channel: a stereo frame can hold only half this number of
// samples.
constexpr int32_t kBufferValues = ZAU_FRAME_BUFFER_BYTES / 2;

// An arbitrary signal: two sines of different pitch per channel with a pseudo-random part.
int16_t signal_at(int64_t t, int32_t channel) {
    // The channel number changes the pitch of the first sine and the phase of the second, so
    // swapped or mixed channels show up as differences.
    const double tone = 9000.0 * std::sin(0.013 * (channel + 1) * t) + 6000.0 * std::sin(0.29 * t + channel);
    // The remainder lies in 0 to 4000, so the noise stays within -2000 to 2000. For t = 1 on
    // channel 0, 7919 % 4001 - 2000 = 1918. Together with the sines the peak is at most 17000,
    // which fits int16_t.
    const int32_t noise = static_cast<int32_t>((t * 7919 + channel * 104729) % 4001) - 2000;
    return static_cast<int16_t>(tone + noise);
}

// A stream of silent frames whose samples the test replaces by its own signal before each
// conversion, as a host may write into the frame it was handed.
class ConversionRun {
public:
    ConversionRun(const Header& header, int32_t frame_length, int32_t frames)
        : memory_(silent_frames(header, frame_length, frames)) {}

    AudioStream* stream() const { return memory_.stream(); }

    // The next frame, holding samples next_sample_ .. next_sample_ + 1151 of the signal.
    AudioFrame* next_frame() {
        AudioFrame* frame = nullptr;
        // An ASSERT macro cannot be used in a function that returns a value, so a failure is
        // recorded here and a null frame goes back for the caller to check.
        EXPECT_EQ(zauGetNextAudioFrame(stream(), &frame), 0);
        if (!frame) return nullptr;
        frame->sample_count = kFrameSamples;
        for (int32_t t = 0; t < kFrameSamples; ++t) {
            for (int32_t j = 0; j < frame->nch; ++j) {
                // The position counts from the start of the run, not of the frame, so the signal
                // continues without a jump across frame borders.
                const int16_t value = signal_at(next_sample_ + t, j);
                frame->pcm[t * frame->nch + j] = value;
                input_.push_back(value);
            }
        }
        next_sample_ += kFrameSamples;
        return frame;
    }

    const std::vector<int16_t>& input() const { return input_; }

private:
    MemoryStream memory_;
    // Samples per channel handed out so far, whereas input_ grows by nch values for each of them.
    int64_t next_sample_ = 0;
    std::vector<int16_t> input_;
};

// Linear interpolation of the interleaved input at the instants m * step, in double precision.
std::vector<int16_t> interpolated(const std::vector<int16_t>& x, int32_t nch, double step) {
    const int64_t n = static_cast<int64_t>(x.size()) / nch;
    std::vector<int16_t> out;
    for (int64_t m = 0;; ++m) {
        const double t = m * step;
        // An instant that falls exactly on the last sample still counts. With n = 1152 and step 2
        // the last instant is 1150, since 1152 lies beyond 1151, which makes 576 samples.
        if (t > n - 1) break;
        const int64_t k = static_cast<int64_t>(t);
        const double f = t - k;
        for (int32_t j = 0; j < nch; ++j) {
            const int32_t a = x[k * nch + j];
            // At the last sample there is no right neighbour, so a stands in for it. The fraction
            // is 0 there, and the test keeps the index inside x.
            const int32_t b = k + 1 < n ? x[(k + 1) * nch + j] : a;
            // The cast cuts towards zero instead of rounding: a = -3, b = -2 and f = 0.5 give -2.5
            // and so -2.
            out.push_back(static_cast<int16_t>(static_cast<int32_t>(a + (b - a) * f)));
        }
    }
    return out;
}

struct RateCase {
    const char* name;
    Header header;
    // Bytes per frame, which must agree with the header. FF FD 88 00 is Layer II at 128 kbit/s and
    // 32000 Hz, so 144 * 128000 / 32000 = 576.
    int32_t frame_length;
    int32_t source_rate;
    int32_t target_rate;
    // Largest absolute difference allowed per value: 0 where the step is 1 and nothing is
    // interpolated, 1 where rounding may differ.
    int32_t max_difference;
};

const RateCase kRateCases[] = {
    {"identity_48000", kLayer2At48000, 384, 48000, 48000, 0},
    {"down_48000_to_44100", kLayer2At48000, 384, 48000, 44100, 1},
    {"up_16000_to_48000", kLsfLayer2At16000, 576, 16000, 48000, 1},
    {"up_32000_to_48000", {0xFF, 0xFD, 0x88, 0x00}, 576, 32000, 48000, 1},
    {"mono_44100_to_22050", {0xFF, 0xFD, 0x80, 0xC0}, 417, 44100, 22050, 1},
};

// Used by the TEST_P below only. The plain tests also named Conversion do not derive from it, and
// its instances register under the prefix Rates.
class Conversion : public ::testing::TestWithParam<RateCase> {};

TEST_P(Conversion, FramesJoinIntoOneInterpolationOfTheWholeInput) {
    const RateCase& c = GetParam();
    constexpr int32_t kFrames = 40;
    ConversionRun run(c.header, c.frame_length, kFrames);
    ASSERT_EQ(run.stream() != nullptr, true);
    // The float rounding is part of the expected result. For 16000 to 48000 Hz it adds about 1e-8
    // to each step, which over some 138000 outputs grows to about 0.0014 of a sample, enough to
    // exceed a tolerance of 1 where the signal jumps by thousands.
    const float step = static_cast<float>(c.source_rate) / static_cast<float>(c.target_rate);
    std::vector<int16_t> output;
    int32_t nch = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        AudioFrame* frame = run.next_frame();
        ASSERT_NE(frame, nullptr);
        // The previous conversion set the rate to the target, so this also checks that retrieval
        // puts the source rate back.
        ASSERT_EQ(frame->sampling_rate, c.source_rate);
        if (i == 0) {
            ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), c.target_rate), 0);
        }
        ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
        EXPECT_EQ(frame->sampling_rate, c.target_rate);
        // The upper limit is reached: 1152 new samples at 16000 Hz give up to 3456 at 48000 Hz, or
        // 6912 stereo values.
        ASSERT_LE(frame->sample_count * frame->nch, 6912) << "frame " << i;
        // Only the first frame has a count that follows from its length alone. Later frames start
        // at the phase left by the one before.
        if (i == 0) {
            // Instants 0, s, 2s, ... up to the frame's last sample.
            EXPECT_EQ(frame->sample_count, static_cast<int32_t>(std::floor((kFrameSamples - 1) / double(step))) + 1);
        }
        nch = frame->nch;
        output.insert(output.end(), frame->pcm, frame->pcm + frame->sample_count * frame->nch);
    }
    const std::vector<int16_t> expected = interpolated(run.input(), nch, step);
    // One sample instant more or less is allowed, because rounding can put the last instant on
    // either side of the end of the input.
    EXPECT_LE(std::abs(static_cast<int64_t>(output.size()) - static_cast<int64_t>(expected.size())), nch);
    const Difference d = compare_pcm(output.data(), output.size(), expected.data(), expected.size());
    EXPECT_LE(d.max_abs, c.max_difference);
    // Keeps a much too short output from passing merely because the few values it has are right.
    EXPECT_GE(d.compared + nch, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Rates, Conversion, ::testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A converted frame converts again: 1152 stereo samples at 16000 Hz make 3453 at 48000 Hz
// (6906 values, three times a decoded frame), and a second run interpolates those.
TEST(Conversion, AConvertedFrameConvertsAgain) {
    const struct {
        int32_t target;
        int32_t max_difference;
    } cases[] = {{48000, 0}, {44100, 1}, {8000, 1}};
    for (const auto& c : cases) {
        ConversionRun run(kLsfLayer2At16000, 576, 1);
        AudioFrame* frame = run.next_frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->nch, 2);
        ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 48000), 0);
        ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
        ASSERT_EQ(frame->sample_count, 3453);
        // Taken before the second conversion overwrites the same buffer; it is the input of the
        // reference.
        const std::vector<int16_t> once(frame->pcm, frame->pcm + 2 * frame->sample_count);

        // The second init sets the new target and restarts the phase at 0, which is where the
        // reference begins.
        ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), c.target), 0) << c.target;
        ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0) << c.target;
        EXPECT_EQ(frame->sampling_rate, c.target);
        const std::vector<int16_t> expected = interpolated(once, 2, 48000.0f / static_cast<float>(c.target));
        // For 8000 Hz the step is 6 and the last input index 3452, so the instants 0 to 575 fit
        // and 576 samples per channel result.
        EXPECT_EQ(frame->sample_count * 2, static_cast<int32_t>(expected.size())) << c.target;
        const Difference d =
            compare_pcm(frame->pcm, static_cast<size_t>(frame->sample_count) * 2, expected.data(), expected.size());
        EXPECT_LE(d.max_abs, c.max_difference) << c.target;
        EXPECT_EQ(d.compared, expected.size()) << c.target;
    }
}

TEST(Conversion, IdentityGivesTheInputBack) {
    ConversionRun run(kLayer2At48000, 384, 3);
    ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 48000), 0);
    for (int i = 0; i < 3; ++i) {
        AudioFrame* frame = run.next_frame();
        ASSERT_NE(frame, nullptr);
        const std::vector<int16_t> before(frame->pcm, frame->pcm + 2 * kFrameSamples);
        ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
        EXPECT_EQ(frame->sample_count, kFrameSamples);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), frame->pcm));
    }
}

TEST(Conversion, TargetRateMustLieBetween1And48000) {
    ConversionRun run(kLayer2At48000, 384, 1);
    const struct {
        int32_t target;
        int32_t expected;
    } cases[] = {{0, ZAU_ERR_INVALID_ARGUMENT},
                 {-44100, ZAU_ERR_INVALID_ARGUMENT},
                 {48001, ZAU_ERR_INVALID_ARGUMENT},
                 {1, 0},
                 {48000, 0},
                 {22050, 0}};
    // All cases share one stream, so the valid rates at the end also show that refused ones do not
    // block a later init.
    for (const auto& c : cases) EXPECT_EQ(zauInitAudioFrameConversion(run.stream(), c.target), c.expected) << c.target;
}

TEST(Conversion, BeforeAnyFrameThereIsNothingToConvert) {
    ConversionRun run(kLayer2At48000, 384, 1);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(run.stream(), &frame), 0);
    ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 44100), 0);
    EXPECT_EQ(zauConvertAudioFrame(run.stream(), nullptr), ZAU_ERR_INVALID_ARGUMENT);

    ConversionRun fresh(kLayer2At48000, 384, 1);
    ASSERT_EQ(zauInitAudioFrameConversion(fresh.stream(), 44100), 0);
    // The stream's own frame, reached before any retrieval through a frame of the other stream.
    AudioFrame copy{};
    // The record is a zeroed local one, yet the expected code is the one for missing data, so that
    // check has to come before the check for the stream's own frame.
    EXPECT_EQ(zauConvertAudioFrame(fresh.stream(), &copy), ZAU_ERR_NO_DATA_YET);
}

TEST(Conversion, EmptyFrameConvertsToAnEmptyFrame) {
    ConversionRun run(kLayer2At48000, 384, 2);
    AudioFrame* frame = run.next_frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 44100), 0);
    frame->sample_count = 0;
    ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
    EXPECT_EQ(frame->sample_count, 0);
    EXPECT_EQ(frame->sampling_rate, 44100);
    // The run goes on as if the empty frame had not been there.
    frame = run.next_frame();
    ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
    // The count of a first frame: 1151 * 44100 / 48000 = 1057.48, so the instants 0 to 1057 fit. A
    // phase moved by the empty frame could change it.
    EXPECT_EQ(frame->sample_count, 1058);
}

struct Refusal {
    const char* name;
    bool init;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*alter)(AudioFrame*);
};

const Refusal kRefusals[] = {
    {"no preceding init", false, [](AudioFrame*) {}},
    {"three channels", true, [](AudioFrame* f) { f->nch = 3; }},
    {"no channel", true, [](AudioFrame* f) { f->nch = 0; }},
    {"negative sample count", true, [](AudioFrame* f) { f->sample_count = -1; }},
    {"more stereo samples than the buffer holds", true, [](AudioFrame* f) { f->sample_count = kBufferValues / 2 + 1; }},
    {"more mono samples than the buffer holds", true,
     [](AudioFrame* f) {
         f->nch = 1;
         f->sample_count = kBufferValues + 1;
     }},
    {"negative rate", true, [](AudioFrame* f) { f->sampling_rate = -48000; }},
    // 1152 samples at 100 Hz to 48000 Hz would make 552960 values per channel.
    {"output beyond the buffer", true, [](AudioFrame* f) { f->sampling_rate = 100; }},
};

class ConversionRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ConversionRefusal, ChangesNothing) {
    const Refusal& c = GetParam();
    ConversionRun run(kLayer2At48000, 384, 2);
    AudioFrame* frame = run.next_frame();
    ASSERT_NE(frame, nullptr);
    if (c.init) {
        ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 48000), 0);
    }
    c.alter(frame);
    // Copied after the alteration, so the checks below expect the altered fields to stay as they
    // are.
    const AudioFrame fields = *frame;
    // Covers the whole buffer and not just the decoded samples, so a write behind them is noticed
    // too.
    const std::vector<int16_t> samples(frame->pcm, frame->pcm + kBufferValues);
    EXPECT_EQ(zauConvertAudioFrame(run.stream(), frame), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(frame->sample_count, fields.sample_count);
    EXPECT_EQ(frame->sampling_rate, fields.sampling_rate);
    EXPECT_EQ(frame->nch, fields.nch);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), frame->pcm)) << "samples changed";
    // The converter state is untouched: a regular frame then starts the run at phase 0.
    if (!c.init) {
        // Only the case without init calls it here. In the other cases another init would reset
        // the converter and hide a change made by the refused call.
        ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 48000), 0);
    }
    frame = run.next_frame();
    const std::vector<int16_t> input(frame->pcm, frame->pcm + 2 * kFrameSamples);
    ASSERT_EQ(zauConvertAudioFrame(run.stream(), frame), 0);
    EXPECT_EQ(frame->sample_count, kFrameSamples);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), frame->pcm));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return test_name_of(info.param.name); });

// Only the stream's own frame is converted; another record is refused and left alone.
TEST(Conversion, AnotherFrameRecordIsRefused) {
    ConversionRun run(kLayer2At48000, 384, 1);
    AudioFrame* frame = run.next_frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(zauInitAudioFrameConversion(run.stream(), 44100), 0);
    AudioFrame* copy = nullptr;
    ASSERT_EQ(zauCreateAudioFrame(&copy), 0);
    // The copy matches the frame in content, so the refusal can only rest on which record is
    // passed.
    ASSERT_EQ(zauCopyAudioFrame(frame, copy), 0);
    EXPECT_EQ(zauConvertAudioFrame(run.stream(), copy), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(copy->sample_count, kFrameSamples);
    EXPECT_EQ(copy->sampling_rate, 48000);
    EXPECT_EQ(frame->sample_count, kFrameSamples);
    EXPECT_TRUE(std::equal(frame->pcm, frame->pcm + 2 * kFrameSamples, copy->pcm));
    EXPECT_EQ(zauDestroyAudioFrame(copy), 0);
}

}  // namespace
