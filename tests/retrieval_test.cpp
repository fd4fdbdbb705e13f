// Frame retrieval: presentation times of the plain and Edit variants, the source's chunk time,
// the time estimate, and the order of the steps around a null result address.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "api/audio_stream.h"
#include "support/fake_source.h"
#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// Mono Layer II at 48 kHz, 128 kbit/s: 384-byte frames of 1152 samples (0.024 s).
std::vector<uint8_t> layer2_frames(int32_t count, FrameSpec spec = FrameSpec{}) {
    std::vector<uint8_t> bytes;
    append_frames(bytes, spec, count);
    return bytes;
}

// The fixture owns the source and the stream is built over it. TearDown runs before the members
// are destroyed, so the stream is released while its source still exists.
class Retrieval : public ::testing::Test {
protected:
    void open(std::vector<uint8_t> data, int32_t chunk = 32768) {
        source = std::make_unique<FakeSource>(std::move(data), chunk);
        ASSERT_EQ(zauCreateAudioStream(&stream, source->audio()), 0);
    }
    void TearDown() override {
        if (stream) zauDestroyAudioStream(stream);
    }
    // A null frame gives -1.0, a time that no test here expects, so a failed retrieval also fails
    // the caller's comparison.
    double next_time(zau_test::RetrievalFn retrieve = zauGetNextAudioFrame) {
        AudioFrame* frame = nullptr;
        EXPECT_EQ(retrieve(stream, &frame), 0);
        return frame ? frame->time : -1.0;
    }
    std::unique_ptr<FakeSource> source;
    AudioStream* stream = nullptr;
};

TEST_F(Retrieval, PlainTimesCountTheDurationsAfterTheFirstFrame) {
    open(layer2_frames(4));
    EXPECT_EQ(next_time(), 0.0);
    EXPECT_DOUBLE_EQ(next_time(), 0.024);
    EXPECT_DOUBLE_EQ(next_time(), 0.048);
    EXPECT_DOUBLE_EQ(next_time(), 0.072);
}

TEST_F(Retrieval, PlainTimeTakesTheSourcesChunkTime) {
    // With reads of 384 bytes, one frame each, the second frame needs a read of its own, and the
    // chunk time set between the two calls reaches it.
    open(layer2_frames(3), 384);
    EXPECT_EQ(next_time(), 0.0);
    source->chunk_time = 10.0;  // stored by the read that the second frame's decoding makes
    EXPECT_DOUBLE_EQ(next_time(), 10.0);
    // The third time runs on from the second by one duration: 10.0 + 0.024.
    EXPECT_DOUBLE_EQ(next_time(), 10.024);
}

TEST_F(Retrieval, EditTimesIgnoreTheChunkTimeAndRunOnByDurations) {
    open(layer2_frames(3), 384);
    // Set before the connect call, because that call is what copies this time into the frame.
    source->time_value = 5.0;
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauConnectAudioStream(stream), 0);  // refreshes the frame's time from the source
    source->chunk_time = 10.0;
    ASSERT_EQ(zauGetNextAudioFrameEdit(stream, &frame), 0);
    // The chunk time of 10.0 is already in place here, yet the first Edit time is still the
    // connected 5.0.
    EXPECT_EQ(frame->time, 5.0);
    EXPECT_DOUBLE_EQ(next_time(zauGetNextAudioFrameEdit), 5.024);
}

TEST_F(Retrieval, EditTimeIsEstimatedWhenItStandsAtZero) {
    FrameSpec spec;
    spec.sampling_frequency = 0;  // 44.1 kHz, bitrate_index 8
    open(layer2_frames(2, spec));
    source->edit_offset_rewrite = 4180;
    source->edit_time_value = 2.0;
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrameEdit(stream, &frame), 0);
    // A frame takes about 417.96 bytes (144 * 128000 / 44100), so 4180 spans ten frames; the
    // expected time counts nine of them, about 0.235 s, on top of the source's 2.0.
    EXPECT_DOUBLE_EQ(frame->time, 2.0 + 9 * 1152.0 / 44100);
    EXPECT_EQ(source->bitrates_set.back(), 128000);
}

TEST_F(Retrieval, NullResultAddressComesAfterTheRefreshAndTheTimeStep) {
    open(layer2_frames(2));
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    // Two good calls bring the time to 0.024, so the step made by the refused call shows as 0.048.
    const double time = frame->time;
    const size_t queries = source->offsets_queried.size();
    const int32_t state = stream->state;
    EXPECT_EQ(zauGetNextAudioFrame(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_GT(source->offsets_queried.size(), queries);
    EXPECT_DOUBLE_EQ(stream->frame.time, time + 0.024);
    EXPECT_EQ(stream->state, state);
}

TEST_F(Retrieval, EmptySourceEndsAtOnceAndStaysAskable) {
    open({});
    // Any non-null address will do: it is not dereferenced, and it makes the null check below
    // prove that the failing call cleared the result.
    AudioFrame* frame = reinterpret_cast<AudioFrame*>(this);
    EXPECT_EQ(zauGetNextAudioFrame(stream, &frame), ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(stream->state, 4);
    const int32_t reads = source->reads;
    EXPECT_EQ(zauGetNextAudioFrame(stream, &frame), ZAU_ERR_END_OF_DATA);
    EXPECT_GT(source->reads, reads) << "the next call asks the source again";
}

TEST_F(Retrieval, FrameCarriesFormatAndSourcePosition) {
    open(layer2_frames(2));
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    // The result points into the stream itself, so the next retrieval overwrites what the caller
    // sees through it.
    EXPECT_EQ(frame, &stream->frame);
    EXPECT_EQ(frame->nch, 1);
    EXPECT_EQ(frame->bitrate, 128000);
    EXPECT_EQ(frame->sampling_rate, 48000);
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    int64_t position = 0;
    std::memcpy(&position, frame->rate_position.bytes, sizeof position);
    EXPECT_EQ(position, 384) << "the position of the input before the second frame";
}

}  // namespace
