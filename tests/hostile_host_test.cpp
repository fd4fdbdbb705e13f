// Hosts that break the rules of the source interface and of the frame records: slots that are
// empty or emptied later, slots that call back into the library on their own stream, stream
// lists that the source rewrites, and frame records the library did not make or has released.
// Each must get a result code, never a read or a free of memory that is not the library's.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_source.h"
#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;
using Slot = FakeSource::Slot;

namespace {

constexpr int32_t kFrames = 20;

// Silent MPEG-1 Layer II frames at 48000 Hz, delivered in reads of 1000 bytes.
class HostileSource : public FakeSource {
public:
    // A read of 1000 bytes holds two whole frames and 232 bytes of a third (2 * 384 = 768), so
    // taking several frames forces further calls of the read slot.
    HostileSource() : FakeSource(silent_frames(kLayer2At48000, 384, kFrames), 1000) {}
};

int32_t next_frame(AudioStream* stream) {
    AudioFrame* frame = nullptr;
    return zauGetNextAudioFrame(stream, &frame);
}

// --- Empty slots -------------------------------------------------------------------------

TEST(EmptySlot, CreationRefusesASourceWithoutRead) {
    HostileSource source;
    source.audio()->read = nullptr;
    // Starting from a non-null junk address proves that the null found afterwards was written by
    // creation, not left over.
    AudioStream* stream = reinterpret_cast<AudioStream*>(&source);
    EXPECT_EQ(zauCreateAudioStream(&stream, source.audio()), ZAU_ERR_NOT_OFFERED);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.list_queries, 0);
    EXPECT_EQ(source.connects, 0);
}

// The source record stays the host's: a slot emptied after creation is never called, and the
// stream goes on answering and is destroyed cleanly.
struct EmptiedSlot {
    const char* name;
    void (*empty)(AudioSource*);
};

const EmptiedSlot kEmptiedSlots[] = {
    {"read", [](AudioSource* s) { s->read = nullptr; }},
    {"get_stream_list", [](AudioSource* s) { s->get_stream_list = nullptr; }},
    {"get_abs_position", [](AudioSource* s) { s->get_abs_position = nullptr; }},
    {"set_abs_position", [](AudioSource* s) { s->set_abs_position = nullptr; }},
    {"get_rate_position", [](AudioSource* s) { s->get_rate_position = nullptr; }},
    {"set_rate_position", [](AudioSource* s) { s->set_rate_position = nullptr; }},
    {"get_time_position", [](AudioSource* s) { s->get_time_position = nullptr; }},
    {"set_time_position", [](AudioSource* s) { s->set_time_position = nullptr; }},
    {"get_property", [](AudioSource* s) { s->get_property = nullptr; }},
    {"set_property", [](AudioSource* s) { s->set_property = nullptr; }},
    {"connect", [](AudioSource* s) { s->connect = nullptr; }},
    {"get_edit_time_position", [](AudioSource* s) { s->get_edit_time_position = nullptr; }},
};

class EmptiedAfterCreation : public ::testing::TestWithParam<EmptiedSlot> {};

// Calls through nearly the whole interface with one slot gone. A call through the emptied slot
// would jump to a null address and end the run, so reaching the last line is the main proof.
TEST_P(EmptiedAfterCreation, IsNeverCalled) {
    HostileSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    GetParam().empty(source.audio());
    // False in the one case that empties read, where retrieval reports the end of the data. With
    // any other slot gone, retrieval must still return 0.
    const bool reads = source.audio()->read != nullptr;
    AudioFrame* frame = nullptr;
    EXPECT_EQ(zauGetNextAudioFrame(stream, &frame), reads ? 0 : ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(zauGetNextAudioFrameEdit(stream, &frame), reads ? 0 : ZAU_ERR_END_OF_DATA);
    RatePosition rate{};
    AbsPosition abs{};
    double seconds = 0.0;
    int32_t id = 0;
    StreamList list{};
    // The results of these calls stay unchecked because they depend on which slot is gone; what
    // counts is that each call returns.
    zauSetRateAudioPosition(stream, rate);
    zauSetRateAudioPositionEdit(stream, rate);
    zauSetTimeAudioPosition(stream, 1.0);
    zauSetAbsAudioPosition(stream, abs);
    zauGetRateAudioPosition(stream, &rate);
    zauGetTimeAudioPosition(stream, &seconds);
    zauGetTimeAudioPositionEdit(stream, &seconds);
    zauGetAbsAudioPosition(stream, &abs);
    zauGetActiveAudioLayer(stream, &id);
    zauTestAudioStream(stream, &list);
    zauSetActiveAudioLayer(stream, ZAU_STREAM_ID_FIRST_AUDIO + 1);
    zauSetUserAudioCallback(stream, nullptr, 0);
    zauDisconnectAudioStream(stream);
    zauConnectAudioStream(stream);
    EXPECT_EQ(zauGetNextAudioFrameBin(stream, &frame), reads ? 0 : ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

// The case name becomes part of the test name, so the names in the table must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Slots, EmptiedAfterCreation, ::testing::ValuesIn(kEmptiedSlots),
                         [](const auto& info) { return std::string(info.param.name); });

// A source that empties its stream-list slot while creation connects: the second query is not
// made, creation fails with -3 and leaves nothing allocated.
TEST(EmptySlot, StreamListEmptiedDuringCreation) {
    HostileSource source;
    source.on_call = [&](Slot slot) {
        // The slot disappears in the middle of creation, after a first list query has been
        // answered; that one query is what the count at the end allows.
        if (slot == Slot::Connect) source.audio()->get_stream_list = nullptr;
    };
    AudioStream* stream = nullptr;
    EXPECT_EQ(zauCreateAudioStream(&stream, source.audio()), ZAU_ERR_NOT_OFFERED);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.list_queries, 1);
}

// --- Slots calling back into the library -------------------------------------------------

// What the library answered a slot that called back on its own stream.
struct Inner {
    bool called = false;
    // These four start at 0 and the getter at -1, values the tests do not expect, so a call that
    // was not made cannot pass for a right answer.
    int32_t destroy = 0;
    int32_t retrieve = 0;
    int32_t select = 0;
    int32_t move = 0;
    int32_t plain_getter = -1;
};

// At the slot's first call while the host holds a handle, calls the functions that would free
// or reset the stream, and one that only reads it.
void call_back_from(HostileSource& source, Slot target, AudioStream*& stream, Inner& inner) {
    // The handle is captured by reference because during creation it is still null when the hook
    // is installed; the hook must see the value creation stores later. Handle and results must
    // outlive the hook.
    source.on_call = [target, &stream, &inner](Slot slot) {
        if (slot != target || !stream || inner.called) return;
        // Set before the library is called, so a slot reached by these inner calls returns at once
        // instead of recursing.
        inner.called = true;
        inner.destroy = zauDestroyAudioStream(stream);
        inner.retrieve = next_frame(stream);
        inner.select = zauSetActiveAudioLayer(stream, ZAU_STREAM_ID_FIRST_AUDIO + 2);
        inner.move = zauSetRateAudioPosition(stream, RatePosition{});
        int32_t value = 0;
        inner.plain_getter = zauGetAudioSP_DynRangeCompression(stream, &value);
    };
}

struct ReentryCase {
    const char* name;
    Slot slot;
    int32_t (*operation)(AudioStream*);
    bool destroys;  // the operation destroys the stream
};

int32_t retrieve(AudioStream* s) { return next_frame(s); }
// Three frames take more than the chunk the first retrieval read.
int32_t retrieve_three(AudioStream* s) {
    // The test has already taken one frame, so these are the second to the fourth, ending at byte
    // 4 * 384 = 1536. The first read brought 1000 bytes, so another read falls inside this loop.
    for (int i = 0; i < 3; ++i) {
        const int32_t r = next_frame(s);
        if (r != 0) return r;
    }
    return 0;
}
int32_t retrieve_edit(AudioStream* s) {
    AudioFrame* frame = nullptr;
    return zauGetNextAudioFrameEdit(s, &frame);
}
int32_t destroy(AudioStream* s) { return zauDestroyAudioStream(s); }
int32_t select_stream(AudioStream* s) { return zauSetActiveAudioLayer(s, ZAU_STREAM_ID_FIRST_AUDIO + 1); }
int32_t move_rate(AudioStream* s) { return zauSetRateAudioPosition(s, RatePosition{}); }
int32_t move_time(AudioStream* s) { return zauSetTimeAudioPosition(s, 2.0); }
int32_t move_abs(AudioStream* s) { return zauSetAbsAudioPosition(s, AbsPosition{}); }
int32_t reconnect(AudioStream* s) {
    if (zauDisconnectAudioStream(s) != 0) return -99;
    return zauConnectAudioStream(s);
}
int32_t disconnect(AudioStream* s) { return zauDisconnectAudioStream(s); }
int32_t query_rate(AudioStream* s) {
    RatePosition p;
    return zauGetRateAudioPosition(s, &p);
}
int32_t query_time(AudioStream* s) {
    double t;
    return zauGetTimeAudioPosition(s, &t);
}
int32_t query_abs(AudioStream* s) {
    AbsPosition p;
    return zauGetAbsAudioPosition(s, &p);
}
int32_t list_streams(AudioStream* s) {
    StreamList list{};
    return zauTestAudioStream(s, &list);
}
int32_t query_active(AudioStream* s) {
    int32_t id;
    return zauGetActiveAudioLayer(s, &id);
}
// Even with a null callback this queries the source's stream list, which the case
// user_callback_stream_list relies on.
int32_t set_callback(AudioStream* s) { return zauSetUserAudioCallback(s, nullptr, 0); }

// An operation has a row for several of the slots it passes through, as selection has for four, so
// the stream must stay busy for the whole operation and not just around its first slot call.
const ReentryCase kReentryCases[] = {
    {"retrieval_rate_refresh", Slot::GetRate, retrieve, false},
    {"retrieval_read", Slot::Read, retrieve_three, false},
    {"edit_retrieval_bitrate", Slot::SetProperty, retrieve_edit, false},
    {"edit_retrieval_edit_time", Slot::EditTime, retrieve_edit, false},
    {"destruction_disconnect", Slot::Disconnect, destroy, true},
    {"selection_set_property", Slot::SetProperty, select_stream, false},
    {"selection_reset_read", Slot::Read, select_stream, false},
    {"selection_rate_refresh", Slot::GetRate, select_stream, false},
    {"selection_time_query", Slot::GetTime, select_stream, false},
    {"rate_move", Slot::SetRate, move_rate, false},
    {"rate_move_reset_read", Slot::Read, move_rate, false},
    {"rate_move_time_refresh", Slot::GetTime, move_rate, false},
    {"time_move_bitrate", Slot::SetProperty, move_time, false},
    {"time_move", Slot::SetTime, move_time, false},
    {"abs_move", Slot::SetAbs, move_abs, false},
    {"connection", Slot::Connect, reconnect, false},
    {"disconnection", Slot::Disconnect, disconnect, false},
    {"rate_query", Slot::GetRate, query_rate, false},
    {"time_query", Slot::GetTime, query_time, false},
    {"abs_query", Slot::GetAbs, query_abs, false},
    {"stream_list", Slot::StreamList, list_streams, false},
    {"active_stream", Slot::GetProperty, query_active, false},
    {"user_callback_stream_list", Slot::StreamList, set_callback, false},
};

class Reentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(Reentry, OwnStreamIsBusyInsideTheSlot) {
    const ReentryCase& c = GetParam();
    HostileSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    // Taken before the hook is installed, so the hook sees the slot calls of the tested operation
    // alone.
    ASSERT_EQ(next_frame(stream), 0);
    Inner inner;
    call_back_from(source, c.slot, stream, inner);
    EXPECT_EQ(c.operation(stream), 0);
    // Had the operation not reached its slot, the checks below would just compare starting values.
    ASSERT_TRUE(inner.called);
    EXPECT_EQ(inner.destroy, ZAU_ERR_BUSY);
    EXPECT_EQ(inner.retrieve, ZAU_ERR_BUSY);
    EXPECT_EQ(inner.select, ZAU_ERR_BUSY);
    EXPECT_EQ(inner.move, ZAU_ERR_BUSY);
    EXPECT_EQ(inner.plain_getter, 0);
    source.on_call = nullptr;
    if (c.destroys) {
        // The getter that answered 0 inside the slot must now refuse the handle. The return then
        // skips the steps that need a live stream, a second destruction among them.
        int32_t value = 0;
        EXPECT_EQ(zauGetAudioSP_DynRangeCompression(stream, &value), ZAU_ERR_INVALID_HANDLE);
        return;
    }
    // The stream is idle again and decodes on.
    AudioStreamInfo2 info;
    EXPECT_EQ(zauGetAudioStreamInfo2(stream, &info), 0);
    EXPECT_EQ(next_frame(stream), 0);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

INSTANTIATE_TEST_SUITE_P(Slots, Reentry, ::testing::ValuesIn(kReentryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Creation hands the handle out before it asks where the input stands: a slot reaching it then
// finds the stream busy.
TEST(Reentry, CreationRefreshesWithTheStreamBusy) {
    for (Slot slot : {Slot::GetRate, Slot::GetTime, Slot::SetProperty}) {
        HostileSource source;
        // While the handle is null the hook does nothing, so slots called before creation stores
        // it do not count; the first matching call after that does.
        AudioStream* stream = nullptr;
        Inner inner;
        call_back_from(source, slot, stream, inner);
        ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
        ASSERT_TRUE(inner.called);
        EXPECT_EQ(inner.destroy, ZAU_ERR_BUSY);
        EXPECT_EQ(inner.retrieve, ZAU_ERR_BUSY);
        EXPECT_EQ(inner.plain_getter, 0);
        source.on_call = nullptr;
        EXPECT_EQ(next_frame(stream), 0);
        EXPECT_EQ(zauDestroyAudioStream(stream), 0);
    }
}

// --- Stream lists rewritten by the source ------------------------------------------------

struct RewrittenList {
    const char* name;
    int32_t filled;
    int32_t capacity;
    int32_t audio_entry;  // index of the one entry of type 2, -1 for none
    // The id expected in the property call that creation makes. ZAU_STREAM_ID_FIRST_AUDIO itself
    // is the fallback when no audio entry is found among those scanned.
    int32_t expected_id;
};

// Index 31 is honoured (+ 7) and index 40 is not, which puts the limit of the scan between them.
// The last row claims 0x7FFFFFFF entries, where a scan led by that count would run far past the
// list.
const RewrittenList kRewrittenLists[] = {
    {"64_of_64_none_audio", 64, 64, -1, ZAU_STREAM_ID_FIRST_AUDIO},
    {"64_of_64_audio_beyond_32", 64, 64, 40, ZAU_STREAM_ID_FIRST_AUDIO},
    {"64_of_64_audio_at_32nd", 64, 64, 31, ZAU_STREAM_ID_FIRST_AUDIO + 7},
    {"huge", 0x7FFFFFFF, 0x7FFFFFFF, -1, ZAU_STREAM_ID_FIRST_AUDIO},
};

class StreamListRewrite : public ::testing::TestWithParam<RewrittenList> {};

TEST_P(StreamListRewrite, OnlyTheLibrarysOwnEntriesAreScanned) {
    const RewrittenList& c = GetParam();
    HostileSource source;
    // The filler entries carry another type and the id + 3, so an entry picked without regard to
    // its type shows up as an id that no row expects.
    source.entries.assign(64, StreamListEntry{ZAU_STREAM_ID_FIRST_AUDIO + 3, 0, 1});
    if (c.audio_entry >= 0) source.entries[c.audio_entry] = {ZAU_STREAM_ID_FIRST_AUDIO + 7, 0, ZAU_STREAM_TYPE_AUDIO};
    source.reported_filled = c.filled;
    source.rewritten_capacity = c.capacity;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    ASSERT_EQ(source.property_ids.size(), 1u);
    EXPECT_EQ(source.property_ids[0], c.expected_id);
    EXPECT_EQ(next_frame(stream), 0);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, StreamListRewrite, ::testing::ValuesIn(kRewrittenLists),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The handle written by a failed creation ---------------------------------------------

TEST(CreationHandle, IsNullAfterEveryFailure) {
    HostileSource source;
    AudioStream* stream = reinterpret_cast<AudioStream*>(&source);
    EXPECT_EQ(zauCreateAudioStream(&stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(zauCreateAudioStream(nullptr, source.audio()), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(source.list_queries, 0);
}

// --- Frame records the library did not make ----------------------------------------------

class FrameRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(zauCreateAudioStream(&stream_, source_.audio()), 0);
        ASSERT_EQ(zauGetNextAudioFrame(stream_, &own_), 0);
        ASSERT_EQ(zauCreateAudioFrame(&made_), 0);
        // Laid out to look plausible, two channels of 1152 samples, while its buffer holds 16.
        // Anyone believing the record would touch 2304 samples there, so the refusal must come
        // from the library knowing its own records, not from looking at fields.
        std::memset(&host_made_, 0, sizeof host_made_);
        host_made_.nch = 2;
        host_made_.sample_count = 1152;
        host_made_.pcm = host_samples_;
    }
    void TearDown() override {
        // Tests that release the record themselves set made_ to null, or it would be released
        // twice. own_ is not released here because it goes with its stream.
        if (made_) {
            EXPECT_EQ(zauDestroyAudioFrame(made_), 0);
        }
        EXPECT_EQ(zauDestroyAudioStream(stream_), 0);
    }

    HostileSource source_;
    AudioStream* stream_ = nullptr;
    AudioFrame* own_ = nullptr;   // the stream's own frame, as retrieval hands it out
    AudioFrame* made_ = nullptr;  // a record of zauCreateAudioFrame
    AudioFrame host_made_{};      // a record the host laid out itself
    int16_t host_samples_[16] = {};
};

TEST_F(FrameRecords, DestroyRefusesWhatItDidNotMake) {
    EXPECT_EQ(zauDestroyAudioFrame(own_), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauDestroyAudioFrame(&host_made_), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(host_made_.pcm, host_samples_);
    ASSERT_EQ(zauDestroyAudioFrame(made_), 0);
    AudioFrame* released = made_;
    made_ = nullptr;
    EXPECT_EQ(zauDestroyAudioFrame(released), ZAU_ERR_INVALID_ARGUMENT);
    // The stream's frame survived the attempt.
    EXPECT_EQ(next_frame(stream_), 0);
}

TEST_F(FrameRecords, CopyRefusesWhatItDidNotMake) {
    // A foreign record is refused as destination and, next, as source; the unchanged count shows
    // that nothing was written first.
    EXPECT_EQ(zauCopyAudioFrame(own_, &host_made_), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauCopyAudioFrame(&host_made_, made_), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(host_made_.sample_count, 1152);
    AudioFrame* released = nullptr;
    ASSERT_EQ(zauCreateAudioFrame(&released), 0);
    ASSERT_EQ(zauDestroyAudioFrame(released), 0);
    EXPECT_EQ(zauCopyAudioFrame(own_, released), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauCopyAudioFrame(released, made_), ZAU_ERR_INVALID_ARGUMENT);
    // A destroyed stream's frame is no longer a frame.
    HostileSource other;
    AudioStream* gone = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&gone, other.audio()), 0);
    AudioFrame* gone_frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(gone, &gone_frame), 0);
    ASSERT_EQ(zauDestroyAudioStream(gone), 0);
    EXPECT_EQ(zauCopyAudioFrame(gone_frame, made_), ZAU_ERR_INVALID_ARGUMENT);
}

// A stream's frame copies into a record the library made, never the other way; a record whose
// pcm the host rewrote keeps and receives into its own buffer, and is released with it.
TEST_F(FrameRecords, CopiesFromAStreamFrameIntoARecord) {
    // The largest value is 2303 * 7 = 16121, which fits int16_t, so no two samples are equal and a
    // shifted or short copy is noticed.
    for (int32_t i = 0; i < 2 * 1152; ++i) own_->pcm[i] = static_cast<int16_t>(i * 7);
    int16_t* made_buffer = made_->pcm;
    // A copy that followed this pointer would write 2304 samples into an array of 16. It has to
    // use the record's own buffer and restore the pointer, as the check against made_buffer
    // confirms.
    made_->pcm = host_samples_;
    ASSERT_EQ(zauCopyAudioFrame(own_, made_), 0);
    EXPECT_EQ(made_->pcm, made_buffer);
    EXPECT_EQ(made_->sample_count, own_->sample_count);
    EXPECT_EQ(std::memcmp(made_->pcm, own_->pcm, 2 * 1152 * sizeof(int16_t)), 0);
    EXPECT_EQ(host_samples_[0], 0);

    // Makes the record differ from the stream's frame, whose first sample is 0 by the pattern
    // above, so a copy in the refused direction would show.
    made_->pcm[0] = 12345;
    made_->sample_count = 1;
    const int32_t own_count = own_->sample_count;
    EXPECT_EQ(zauCopyAudioFrame(made_, own_), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(own_->pcm[0], 0);
    EXPECT_EQ(own_->sample_count, own_count);
    // Repointed just before release: the array is a fixture member, not heap memory, so the
    // library must free the buffer it allocated and not what pcm names now.
    made_->pcm = host_samples_;
    EXPECT_EQ(zauDestroyAudioFrame(made_), 0);
    made_ = nullptr;
}

// --- Records the host writes into ---------------------------------------------------------

std::vector<uint8_t> sample_stream() { return read_file(test_data_dir() + "/sample.mp2"); }

TEST(WrittenRecords, AReadThatRewritesTheWindowChangesNothing) {
    FakeSource clean(sample_stream(), 700);
    // Same bytes and same read size as the other source, so the hook is the one difference between
    // the two runs.
    FakeSource hostile(sample_stream(), 700);
    static uint8_t decoy[64];
    // Overwrites the window with values that do harm if used: pointers into 64 bytes of foreign
    // memory, a negative count, a history length of 2^30 and a callback address that holds data,
    // not code. The library must therefore work from state of its own, not from what the host left
    // in the window.
    hostile.after_read = [](InputWindow* window) {
        window->storage = decoy;
        window->data_start = decoy;
        window->data_end = decoy + sizeof decoy;
        window->read_pos = decoy + 7;
        window->delivered = -5;
        window->history_length = 1 << 30;
        window->history = reinterpret_cast<FrameHistory*>(decoy);
        window->source = reinterpret_cast<AudioSource*>(decoy);
        window->source_handle = 12345;
        window->read_notice_record = reinterpret_cast<UserCallbackRecord*>(decoy);
        window->read_notice = reinterpret_cast<UserCallback>(decoy);
        std::memset(window->escape_point, 0x5A, sizeof window->escape_point);
    };
    // Collects samples until the first non-zero result, be it the end of the data or an error. A
    // run that broke off early gives a shorter vector, so comparing vectors also compares how far
    // each run got.
    const auto decode = [](FakeSource& source) {
        std::vector<int16_t> pcm;
        AudioStream* stream = nullptr;
        EXPECT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
        AudioFrame* frame = nullptr;
        while (zauGetNextAudioFrame(stream, &frame) == 0) {
            pcm.insert(pcm.end(), frame->pcm, frame->pcm + frame->nch * frame->sample_count);
        }
        EXPECT_EQ(zauDestroyAudioStream(stream), 0);
        return pcm;
    };
    const std::vector<int16_t> expected = decode(clean);
    // Otherwise two runs that decoded nothing would count as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(decode(hostile), expected);
}

TEST(WrittenRecords, AFrameWhoseBufferTheHostRepointedDecodesIntoTheLibrarysOwn) {
    const std::vector<uint8_t> bytes = sample_stream();
    const Decoded clean = decode_all(bytes);
    ASSERT_FALSE(clean.pcm.empty());

    MemoryStream memory(bytes);
    ASSERT_EQ(memory.create_result(), 0);
    AudioStream* stream = memory.stream();
    int16_t decoy[4] = {};
    AudioFrame* copy = nullptr;
    ASSERT_EQ(zauCreateAudioFrame(&copy), 0);
    std::vector<int16_t> pcm;
    std::vector<int16_t> copied;
    AudioFrame* frame = nullptr;
    while (zauGetNextAudioFrame(stream, &frame) == 0) {
        pcm.insert(pcm.end(), frame->pcm, frame->pcm + frame->nch * frame->sample_count);
        // Done after the samples are taken, so it affects the two steps that follow: the copy must
        // still read the library's buffer, and the next retrieval must decode into that buffer and
        // hand out a frame pointing to it again.
        frame->pcm = decoy;
        ASSERT_EQ(zauCopyAudioFrame(frame, copy), 0);
        copied.insert(copied.end(), copy->pcm, copy->pcm + copy->nch * copy->sample_count);
    }
    EXPECT_EQ(pcm, clean.pcm);
    EXPECT_EQ(copied, clean.pcm);
    EXPECT_EQ(decoy[0], 0);
    EXPECT_EQ(zauDestroyAudioFrame(copy), 0);
}

}  // namespace
