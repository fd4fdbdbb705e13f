// Positioning: the source moves, the decoder starts afresh at the new place and resumes at the
// next frame there; refusals change nothing; the queries and the time after a move.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/fake_source.h"
#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// The memory source's positions: the absolute byte offset as a little-endian 64-bit integer.
template <class Position>
Position position_at(int64_t offset) {
    Position position{};
    for (int i = 0; i < 8; ++i) position.bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(offset) >> (8 * i));
    return position;
}

template <class Position>
int64_t offset_of(const Position& position) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | position.bytes[i];
    return static_cast<int64_t>(value);
}

int64_t rate_position_now(AudioStream* stream) {
    RatePosition position{};
    EXPECT_EQ(zauGetRateAudioPosition(stream, &position), 0);
    return offset_of(position);
}

enum class Form { Rate, RateEdit, Abs, Time };

const char* form_name(Form form) {
    switch (form) {
        case Form::Rate: return "rate";
        case Form::RateEdit: return "rate_edit";
        case Form::Abs: return "abs";
        default: return "time";
    }
}

// A move to a byte offset through the memory source, in the given form; a time move goes to
// the middle of the offset's byte at the bit rate of the frame decoded last.
int32_t move_to(AudioStream* stream, Form form, int64_t offset, int32_t bitrate) {
    switch (form) {
        case Form::Rate: return zauSetRateAudioPosition(stream, position_at<RatePosition>(offset));
        case Form::RateEdit: return zauSetRateAudioPositionEdit(stream, position_at<RatePosition>(offset));
        case Form::Abs: return zauSetAbsAudioPosition(stream, position_at<AbsPosition>(offset));
        default: return zauSetTimeAudioPosition(stream, (offset + 0.5) * 8.0 / bitrate);
    }
}

struct DecodedFrame {
    int32_t sample_count;
    std::vector<int16_t> pcm;
};

DecodedFrame copy_of(const AudioFrame* frame) {
    return DecodedFrame{frame->sample_count, std::vector<int16_t>(frame->pcm, frame->pcm + frame->sample_count * frame->nch)};
}

std::vector<DecodedFrame> decode_rest(AudioStream* stream) {
    std::vector<DecodedFrame> frames;
    AudioFrame* frame = nullptr;
    int32_t result;
    while ((result = zauGetNextAudioFrame(stream, &frame)) == 0) frames.push_back(copy_of(frame));
    EXPECT_EQ(result, ZAU_ERR_END_OF_DATA);
    return frames;
}

// The frames are equal, sample for sample.
void expect_same_frames(const std::vector<DecodedFrame>& got, const std::vector<DecodedFrame>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].sample_count, expected[i].sample_count) << "frame " << i;
        EXPECT_TRUE(got[i].pcm == expected[i].pcm) << "samples of frame " << i;
    }
}

// A move starts the decoder afresh, as a decode of the stream cut at the next frame starts:
// empty synthesis history and overlap, and a Layer III frame whose bit reservoir reaches before
// the first frame since the start is delivered as silence in both.
const char* const kStreams[] = {"l1-fl2", "l2-fl12", "l2-test32", "l3-he_48khz", "M2L3_compl24", "l3-sin1k0db"};

class MoveThroughMemorySource : public ::testing::TestWithParam<std::tuple<const char*, Form>> {
protected:
    void SetUp() override {
        const std::string dir = vectors_dir();
        if (dir.empty()) GTEST_SKIP() << "test data folder not found";
        bytes = read_file(dir + "/conformance/" + std::get<0>(GetParam()) + ".bit");
        spans = frame_spans(bytes);
        ASSERT_GT(spans.size(), 8u);
        target = spans.size() / 2;
        offset = clean_offset_before(spans[target]);
    }

    // A place in the second half of the frame before the target frame with no 0xFF byte
    // between it and the target frame: the frame finder does not look ahead, so a sync-like
    // pair of bytes in the frame data would be taken for a header first.
    int64_t clean_offset_before(const FrameSpan& next) const {
        const FrameSpan& before = spans[target - 1];
        size_t place = before.offset + before.length / 2;
        for (size_t i = place; i < next.offset; ++i) {
            if (bytes[i] == 0xFF) place = i + 1;
        }
        return static_cast<int64_t>(place);
    }

    // A stream that has delivered three frames and then moved to the offset.
    std::unique_ptr<MemoryStream> moved_stream() {
        auto memory = std::make_unique<MemoryStream>(bytes);
        AudioFrame* frame = nullptr;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(zauGetNextAudioFrame(memory->stream(), &frame), 0);
        if (!frame) return memory;
        own_frame = frame;
        const double bitrate = frame->bitrate;
        EXPECT_EQ(move_to(memory->stream(), form(), offset, frame->bitrate), 0);
        seconds_at_offset = offset * 8.0 / bitrate;
        return memory;
    }

    Form form() const { return std::get<1>(GetParam()); }

    std::vector<uint8_t> bytes;
    std::vector<FrameSpan> spans;
    size_t target = 0;
    int64_t offset = 0;
    AudioFrame* own_frame = nullptr;
    double seconds_at_offset = 0.0;
};

TEST_P(MoveThroughMemorySource, RefreshesPositionAndTime) {
    auto memory = moved_stream();
    ASSERT_NE(own_frame, nullptr);
    EXPECT_EQ(offset_of(own_frame->rate_position), offset);
    EXPECT_EQ(rate_position_now(memory->stream()), offset);
    if (form() == Form::RateEdit) {
        EXPECT_EQ(own_frame->time, 0.0);
    } else {
        EXPECT_DOUBLE_EQ(own_frame->time, seconds_at_offset);
    }
}

TEST_P(MoveThroughMemorySource, ResumesAtTheNextFrame) {
    auto memory = moved_stream();
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrameBin(memory->stream(), &frame), 0);
    const auto* raw = reinterpret_cast<const uint8_t*>(frame->pcm);
    EXPECT_TRUE(std::vector<uint8_t>(raw, raw + frame->sample_count) == frame_bytes(bytes, spans, target, 1))
        << "the first frame after the move is not the next frame of the stream";
    EXPECT_EQ(rate_position_now(memory->stream()), static_cast<int64_t>(spans[target + 1].offset));
}

TEST_P(MoveThroughMemorySource, DecodesLikeTheStreamCutAtTheNextFrame) {
    auto memory = moved_stream();
    const std::vector<DecodedFrame> resumed = decode_rest(memory->stream());
    MemoryStream cut(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(spans[target].offset), bytes.end()));
    expect_same_frames(resumed, decode_rest(cut.stream()));
}

TEST_P(MoveThroughMemorySource, RefusedMoveChangesNothing) {
    MemoryStream moved(bytes);
    AudioFrame* frame = nullptr;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(zauGetNextAudioFrame(moved.stream(), &frame), 0);
    const int64_t before = rate_position_now(moved.stream());
    const double time_before = frame->time;
    // Beyond the end of the data; a time before its start.
    const int64_t beyond = static_cast<int64_t>(bytes.size()) + 100;
    const int32_t refused = form() == Form::Time ? zauSetTimeAudioPosition(moved.stream(), -1.0)
                                                 : move_to(moved.stream(), form(), beyond, frame->bitrate);
    EXPECT_EQ(refused, ZAU_ERR_SOURCE_MOVE_REFUSED);
    EXPECT_EQ(rate_position_now(moved.stream()), before);
    EXPECT_EQ(frame->time, time_before);

    MemoryStream straight(bytes);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(zauGetNextAudioFrame(straight.stream(), &frame), 0);
    expect_same_frames(decode_rest(moved.stream()), decode_rest(straight.stream()));
}

INSTANTIATE_TEST_SUITE_P(Streams, MoveThroughMemorySource,
                         ::testing::Combine(::testing::ValuesIn(kStreams),
                                            ::testing::Values(Form::Rate, Form::RateEdit, Form::Abs, Form::Time)),
                         [](const auto& info) {
                             return test_name_of(std::get<0>(info.param)) + "_" + form_name(std::get<1>(info.param));
                         });

// A move to the first byte of a frame starts decoding with exactly that frame.
TEST(MoveThroughMemorySource, MoveToAFrameStartDeliversThatFrame) {
    const auto bytes = silent_frames(kLayer2At48000, 384, 20);
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    ASSERT_EQ(zauSetRateAudioPosition(memory.stream(), position_at<RatePosition>(7 * 384)), 0);
    int32_t frames = 0;
    while (zauGetNextAudioFrameBin(memory.stream(), &frame) == 0) ++frames;
    EXPECT_EQ(frames, 13);
}

// Layer II frames at 44100 Hz, 128 kbit/s (bit rate index 8).
std::vector<uint8_t> layer2_stream(int32_t frames) { return silent_frames(kLayer2At44100, 417, frames); }

class FakeMoves : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_unique<FakeSource>(layer2_stream(20), 4096);
        ASSERT_EQ(zauCreateAudioStream(&stream, source->audio()), 0);
        ASSERT_EQ(zauGetNextAudioFrameEdit(stream, &frame), 0);
    }
    void TearDown() override {
        if (stream) zauDestroyAudioStream(stream);
    }
    std::unique_ptr<FakeSource> source;
    AudioStream* stream = nullptr;
    AudioFrame* frame = nullptr;
};

using MoveFn = std::function<int32_t(AudioStream*)>;

const std::pair<const char*, MoveFn> kMoves[] = {
    {"rate", [](AudioStream* s) { return zauSetRateAudioPosition(s, RatePosition{}); }},
    {"rate_edit", [](AudioStream* s) { return zauSetRateAudioPositionEdit(s, RatePosition{}); }},
    {"abs", [](AudioStream* s) { return zauSetAbsAudioPosition(s, AbsPosition{}); }},
    {"time", [](AudioStream* s) { return zauSetTimeAudioPosition(s, 1.5); }},
};

// The source's answer to a move and what the host sees; a move that happened resets the
// decoder, whose one refill is a read, and refreshes the position.
TEST_F(FakeMoves, SourceAnswersAreMappedAndOnlyAMoveResets) {
    const struct {
        int32_t answer;
        int32_t expected;
    } answers[] = {{0, 0},
                   {1, 0},
                   {ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_SOURCE_MOVE_REFUSED},
                   {ZAU_ERR_NOT_OFFERED, ZAU_ERR_NOT_OFFERED},
                   {ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_ARGUMENT},
                   {ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_UNSUPPORTED_STREAM},
                   {ZAU_ERR_INVALID_HANDLE, ZAU_ERR_INVALID_HANDLE},
                   {ZAU_ERR_BUSY, ZAU_ERR_BUSY},
                   {ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE},
                   {ZAU_ERR_END_OF_DATA, ZAU_ERR_FAILURE},
                   {-5, ZAU_ERR_FAILURE}};
    for (const auto& [name, move] : kMoves) {
        for (const auto& a : answers) {
            source->move_result = a.answer;
            const int32_t reads = source->reads;
            const size_t queries = source->offsets_queried.size();
            const int32_t moves = source->moves;
            EXPECT_EQ(move(stream), a.expected) << name << " answered " << a.answer;
            EXPECT_EQ(source->moves, moves + 1) << name;
            const bool moved = a.answer >= 0;
            EXPECT_EQ(source->reads, reads + (moved ? 1 : 0)) << name << " answered " << a.answer;
            EXPECT_EQ(source->offsets_queried.size() > queries, moved) << name << " answered " << a.answer;
        }
    }
}

TEST_F(FakeMoves, TimeMoveWithoutTheSlotIsNotOffered) {
    source->audio()->set_time_position = nullptr;
    const int32_t reads = source->reads;
    const size_t bitrates = source->bitrates_set.size();
    EXPECT_EQ(zauSetTimeAudioPosition(stream, 2.0), ZAU_ERR_NOT_OFFERED);
    EXPECT_EQ(source->moves, 0);
    EXPECT_EQ(source->bitrates_set.size(), bitrates);
    EXPECT_EQ(source->reads, reads);
}

// The bit rate announced before a time move: its answer, scripted here.
int32_t g_bitrate_answer = 0;
SourceSetPropertyFn g_fake_set_property = nullptr;

int32_t ZAU_CALL scripted_set_property(AudioSource* source, intptr_t handle, int32_t property, int32_t* value) {
    if (property == ZAU_PROPERTY_BITRATE) return g_bitrate_answer;
    return g_fake_set_property(source, handle, property, value);
}

TEST_F(FakeMoves, TimeMoveAnnouncesTheBitRateFirst) {
    g_fake_set_property = source->audio()->set_property;
    source->audio()->set_property = scripted_set_property;
    const struct {
        int32_t answer;
        int32_t expected;
        bool moves;
    } answers[] = {{0, 0, true},
                   {5, 0, false},
                   {ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_SOURCE_MOVE_REFUSED, false},
                   {-5, ZAU_ERR_FAILURE, false}};
    for (const auto& a : answers) {
        g_bitrate_answer = a.answer;
        const int32_t moves = source->moves;
        const int32_t reads = source->reads;
        const size_t queries = source->offsets_queried.size();
        EXPECT_EQ(zauSetTimeAudioPosition(stream, 2.0), a.expected) << a.answer;
        EXPECT_EQ(source->moves, moves + (a.moves ? 1 : 0)) << a.answer;
        EXPECT_EQ(source->reads, reads + (a.moves ? 1 : 0)) << a.answer;
        // A positive answer counts as success: the position and time are refreshed.
        EXPECT_EQ(source->offsets_queried.size() > queries, a.answer >= 0) << a.answer;
    }
    g_bitrate_answer = 0;
}

TEST_F(FakeMoves, TimeAfterAMove) {
    source->time_value = 7.0;
    ASSERT_EQ(zauSetRateAudioPosition(stream, RatePosition{}), 0);
    EXPECT_EQ(frame->time, 7.0);
    ASSERT_EQ(zauSetRateAudioPositionEdit(stream, RatePosition{}), 0);
    EXPECT_EQ(frame->time, 0.0) << "the Edit move leaves the time to the estimate";
    source->time_result = ZAU_ERR_SOURCE_QUERY_FAILED;
    ASSERT_EQ(zauSetAbsAudioPosition(stream, AbsPosition{}), 0);
    EXPECT_EQ(frame->time, 0.0) << "a source that cannot tell the time";
}

// After the Edit move the next Edit retrieval estimates the time from the source's edit time
// and the bytes before the input position: 2.0 + (trunc(4180 * 44100 / (144 * 128000)) - 1)
// frames of 1152 samples.
TEST_F(FakeMoves, EditMoveThenEditRetrievalEstimatesTheTime) {
    source->time_value = 7.0;
    source->edit_time_value = 2.0;
    source->edit_offset_rewrite = 4180;
    ASSERT_EQ(zauSetRateAudioPositionEdit(stream, RatePosition{}), 0);
    ASSERT_EQ(zauGetNextAudioFrameEdit(stream, &frame), 0);
    EXPECT_DOUBLE_EQ(frame->time, 2.0 + 9 * 1152.0 / 44100);
}

TEST_F(FakeMoves, TimeMoveThenEditRetrievalRunsOnFromTheSourcesTime) {
    source->time_value = 5.0;
    const double duration = static_cast<double>(frame->sample_count) / frame->sampling_rate;
    ASSERT_EQ(zauSetTimeAudioPosition(stream, 5.0), 0);
    ASSERT_EQ(zauGetNextAudioFrameEdit(stream, &frame), 0);
    EXPECT_DOUBLE_EQ(frame->time, 5.0 + duration);
}

struct QueryCase {
    const char* name;
    int32_t (*query)(AudioStream*);
    void (*answer)(FakeSource&, int32_t);
    bool passes_not_offered;  // -3 is in the query's set
};

const QueryCase kQueries[] = {
    {"rate",
     [](AudioStream* s) {
         RatePosition p;
         return zauGetRateAudioPosition(s, &p);
     },
     [](FakeSource& f, int32_t r) { f.rate_result = r; }, true},
    {"time",
     [](AudioStream* s) {
         double t;
         return zauGetTimeAudioPosition(s, &t);
     },
     [](FakeSource& f, int32_t r) { f.time_result = r; }, true},
    {"abs",
     [](AudioStream* s) {
         AbsPosition p;
         return zauGetAbsAudioPosition(s, &p);
     },
     [](FakeSource& f, int32_t r) { f.rate_result = r; }, false},
};

TEST_F(FakeMoves, QueryAnswersAreMapped) {
    for (const QueryCase& q : kQueries) {
        const struct {
            int32_t answer;
            int32_t expected;
        } answers[] = {{0, 0},
                       {ZAU_ERR_NOT_OFFERED, q.passes_not_offered ? ZAU_ERR_NOT_OFFERED : ZAU_ERR_FAILURE},
                       {ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_ARGUMENT},
                       {ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_UNSUPPORTED_STREAM},
                       {ZAU_ERR_INVALID_HANDLE, ZAU_ERR_INVALID_HANDLE},
                       {ZAU_ERR_BUSY, ZAU_ERR_BUSY},
                       {ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_SOURCE_QUERY_FAILED},
                       {ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_FAILURE},
                       {-5, ZAU_ERR_FAILURE}};
        for (const auto& a : answers) {
            q.answer(*source, a.answer);
            EXPECT_EQ(q.query(stream), a.expected) << q.name << " answered " << a.answer;
        }
        q.answer(*source, 0);
    }
}

TEST_F(FakeMoves, QueriesRefuseANullAddressWithoutAskingTheSource) {
    const size_t queries = source->offsets_queried.size();
    EXPECT_EQ(zauGetRateAudioPosition(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauGetTimeAudioPosition(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauGetTimeAudioPositionEdit(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauGetAbsAudioPosition(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(source->offsets_queried.size(), queries);
}

TEST_F(FakeMoves, SourceWithoutTimeSlots) {
    source->remove_time_slots();
    double seconds = 0.0;
    EXPECT_EQ(zauGetTimeAudioPosition(stream, &seconds), ZAU_ERR_NOT_OFFERED);
    EXPECT_EQ(zauGetTimeAudioPositionEdit(stream, &seconds), ZAU_ERR_NOT_OFFERED);
    EXPECT_EQ(zauSetTimeAudioPosition(stream, 1.0), ZAU_ERR_NOT_OFFERED);
    source->audio()->get_abs_position = nullptr;
    AbsPosition position;
    EXPECT_EQ(zauGetAbsAudioPosition(stream, &position), ZAU_ERR_FAILURE) << "-3 is not among its codes";
}

// The queries report the position of the next byte the decoder reads: after a raw frame, the
// end of that frame.
TEST_F(FakeMoves, QueriesTakeTheWindowOffset) {
    ASSERT_EQ(zauGetNextAudioFrameBin(stream, &frame), 0);
    source->offsets_queried.clear();
    RatePosition rate;
    AbsPosition abs;
    double seconds;
    ASSERT_EQ(zauGetRateAudioPosition(stream, &rate), 0);
    ASSERT_EQ(zauGetAbsAudioPosition(stream, &abs), 0);
    ASSERT_EQ(zauGetTimeAudioPosition(stream, &seconds), 0);
    EXPECT_EQ(source->offsets_queried, (std::vector<int32_t>{2 * 417, 2 * 417, 2 * 417}));
}

TEST_F(FakeMoves, EditTimeQueryAddsTheFrameEstimate) {
    source->edit_time_value = 2.0;
    source->edit_offset_rewrite = 4180;
    double seconds = 0.0;
    EXPECT_EQ(zauGetTimeAudioPositionEdit(stream, &seconds), 0);
    EXPECT_DOUBLE_EQ(seconds, 2.0 + 9 * 1152.0 / 44100);
}

// Before the first frame there is no header rate: the query answers -1 and leaves the source's
// edit time alone in the double.
TEST(EditTimeQuery, BeforeTheFirstFrameGivesTheSourcesTimeAndFails) {
    FakeSource source(layer2_stream(3));
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    source.edit_time_value = 3.5;
    source.edit_offset_rewrite = 100000;
    double seconds = -1.0;
    EXPECT_EQ(zauGetTimeAudioPositionEdit(stream, &seconds), ZAU_ERR_FAILURE);
    EXPECT_EQ(seconds, 3.5);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

}  // namespace
