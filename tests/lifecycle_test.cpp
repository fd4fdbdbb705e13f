// Creation over a source, connection, stream selection and destruction, with the source's
// answers scripted: the codes a host sees and the calls the source receives.
#include <gtest/gtest.h>

#include <cstring>

#include "api/aligned_block.h"
#include "api/audio_stream.h"
#include "support/fake_source.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// One scripted creation. The script changes the fake source before zauCreateAudioStream runs;
// expected is the code that call must return. The two counts are the connect and disconnect calls
// the source has received when creation returns, before any destruction.
struct CreationCase {
    const char* name;
    void (*script)(FakeSource&);
    int32_t expected;
    int32_t connects;
    int32_t disconnects;
};

// The rows follow the order of creation: first list query, connection, second list query. A
// failure in the first query therefore leaves connects at 0, and a later one leaves it at 1. The
// same code can surface differently by stage: -1002 from the first query reaches the host
// unchanged, but from the second it becomes ZAU_ERR_FAILURE. No row expects a disconnect, even
// where creation fails after connecting.
const CreationCase kCreationCases[] = {
    {"plain", [](FakeSource&) {}, 0, 1, 0},
    {"first list answers -1009", [](FakeSource& s) { s.first_list_result = ZAU_STREAM_LIST_ALTERNATE_OK; }, 0, 1, 0},
    {"second list answers -1009", [](FakeSource& s) { s.list_result = ZAU_STREAM_LIST_ALTERNATE_OK; }, 0, 1, 0},
    {"first list fails: code unchanged", [](FakeSource& s) { s.first_list_result = -5; }, -5, 0, 0},
    {"first list fails with -1002", [](FakeSource& s) { s.first_list_result = -1002; }, -1002, 0, 0},
    {"no stream yet", [](FakeSource& s) { s.first_list_kind = ZAU_STREAM_KIND_NONE; }, ZAU_ERR_NO_DATA_YET, 0, 0},
    {"unsupported kind", [](FakeSource& s) { s.first_list_kind = 3; }, ZAU_ERR_UNSUPPORTED_STREAM, 0, 0},
    {"connection refused with -2", [](FakeSource& s) { s.connect_result = ZAU_ERR_NO_MEMORY; }, ZAU_ERR_NO_MEMORY, 1, 0},
    {"connection refused with -1004", [](FakeSource& s) { s.connect_result = -1004; }, ZAU_ERR_FAILURE, 1, 0},
    {"second list fails with -6: connection stays open", [](FakeSource& s) { s.list_result = ZAU_ERR_SOURCE; }, ZAU_ERR_SOURCE, 1,
     0},
    {"second list fails with -1002", [](FakeSource& s) { s.list_result = -1002; }, ZAU_ERR_FAILURE, 1, 0},
    {"second list has kind 0", [](FakeSource& s) { s.list_kind = ZAU_STREAM_KIND_NONE; }, ZAU_ERR_UNSUPPORTED_STREAM, 1, 0},
};

class Creation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(Creation, ReturnsTheDocumentedCode) {
    const CreationCase& c = GetParam();
    FakeSource source;
    c.script(source);
    // Start from a non-null pointer, so that the null check in the failure branch proves creation
    // cleared the output and did not merely leave it alone.
    AudioStream* stream = reinterpret_cast<AudioStream*>(&source);
    EXPECT_EQ(zauCreateAudioStream(&stream, source.audio()), c.expected);
    EXPECT_EQ(source.connects, c.connects);
    EXPECT_EQ(source.disconnects, c.disconnects);
    if (c.expected == 0) {
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(zauDestroyAudioStream(stream), 0);
        // Creation left this count at 0, so the single disconnect comes from the destruction just
        // above.
        EXPECT_EQ(source.disconnects, 1);
    } else {
        EXPECT_EQ(stream, nullptr);
    }
}

// Tests are named by index, as in case0, because GoogleTest accepts no spaces or punctuation in
// parameter names and the names in the table contain both.
INSTANTIATE_TEST_SUITE_P(SourceAnswers, Creation, ::testing::ValuesIn(kCreationCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Creation, NullArgumentsAreRefused) {
    FakeSource source;
    AudioStream* stream = reinterpret_cast<AudioStream*>(&source);
    EXPECT_EQ(zauCreateAudioStream(nullptr, source.audio()), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauCreateAudioStream(&stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
}

// The entries the source lists, the count it claims to have filled, an id it writes back when the
// stream is selected, and the stream_id expected afterwards. The rows use -1 for a count left to
// the fake and 0 for no rewriting.
struct IdCase {
    std::vector<StreamListEntry> entries;
    int32_t reported_filled;
    int32_t rewrite;
    int32_t expected;
};

// Without a usable entry the id falls back to 0x1C0. In the second row two entries have type 2 and
// the earlier one, 0x1C5, wins. In the third the only audio entry is at index 35, beyond the
// capacity offered, so it is not used although the source claims 40. A claimed count of 0 hides an
// entry that is present. In the last row the source replaces 0x1C5 with 0x1C9, and the stream
// keeps the replacement.
TEST(Creation, StreamIdComesFromTheFirstAudioEntryWithinTheCapacity) {
    std::vector<StreamListEntry> many(40, StreamListEntry{0x1E5, 0, 1});
    many[35] = StreamListEntry{0x1C7, 0, ZAU_STREAM_TYPE_AUDIO};
    const IdCase cases[] = {
        {{{0x1C3, 0, 1}, {0x1C4, 0, 3}}, -1, 0, 0x1C0},
        {{{0x1C3, 0, 1}, {0x1C5, 0, 2}, {0x1C6, 0, 2}}, -1, 0, 0x1C5},
        {many, 40, 0, 0x1C0},
        {{{0x1C5, 0, 2}}, 0, 0, 0x1C0},
        {{{0x1C5, 0, 2}}, -1, 0x1C9, 0x1C9},
    };
    for (const IdCase& c : cases) {
        FakeSource source;
        source.entries = c.entries;
        source.reported_filled = c.reported_filled;
        source.rewritten_stream_id = c.rewrite;
        AudioStream* stream = nullptr;
        ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
        EXPECT_EQ(stream->stream_id, c.expected);
        ASSERT_FALSE(source.property_ids.empty());
        EXPECT_EQ(zauDestroyAudioStream(stream), 0);
    }
}

TEST(Creation, RefreshesPositionAndTimeAndLeavesStreamReady) {
    FakeSource source;
    source.time_value = 3.5;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    EXPECT_EQ(stream->state, 2);
    EXPECT_EQ(stream->connected, 1);
    EXPECT_EQ(stream->frame.time, 3.5);
    EXPECT_EQ(stream->frame.nch, 0);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);

    // A source that cannot tell the time does not make creation fail; the frame time is simply 0.
    FakeSource timeless;
    timeless.remove_time_slots();
    ASSERT_EQ(zauCreateAudioStream(&stream, timeless.audio()), 0);
    EXPECT_EQ(stream->frame.time, 0.0);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

// Gives each test a stream that is already created and connected. The source is a member beside it
// because destruction in TearDown still calls into it. A test that destroys the stream itself must
// set the pointer to null.
class OpenStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0); }
    void TearDown() override {
        if (stream) {
            EXPECT_EQ(zauDestroyAudioStream(stream), 0);
        }
    }
    FakeSource source;
    AudioStream* stream = nullptr;
};

// Creation has already connected, so the first connect call adds nothing to the count of 1, and
// the second of the two disconnects is likewise absorbed. A refusal with -1004 passes through
// here, whereas creation turns it into ZAU_ERR_FAILURE; -9 is converted here too.
TEST_F(OpenStream, ConnectAndDisconnectCallTheSourceOnlyWhenTheStateChanges) {
    EXPECT_EQ(zauConnectAudioStream(stream), 0);
    EXPECT_EQ(source.connects, 1);
    EXPECT_EQ(zauDisconnectAudioStream(stream), 0);
    EXPECT_EQ(zauDisconnectAudioStream(stream), 0);
    EXPECT_EQ(source.disconnects, 1);
    source.connect_result = -1004;
    EXPECT_EQ(zauConnectAudioStream(stream), -1004);
    source.connect_result = -9;
    EXPECT_EQ(zauConnectAudioStream(stream), ZAU_ERR_FAILURE);
    source.connect_result = 0;
    EXPECT_EQ(zauConnectAudioStream(stream), 0);
    EXPECT_EQ(stream->connected, 1);
    // A refused disconnection leaves the stream marked as connected. The refusal is still in force
    // when TearDown destroys the stream, which must succeed regardless.
    source.disconnect_result = ZAU_ERR_NO_MEMORY;
    EXPECT_EQ(zauDisconnectAudioStream(stream), ZAU_ERR_FAILURE);
    EXPECT_EQ(stream->connected, 1);
}

TEST_F(OpenStream, DestroyIgnoresARefusedDisconnection) {
    source.disconnect_result = ZAU_ERR_NO_MEMORY;
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
    EXPECT_EQ(source.disconnects, 1);
    // Already destroyed above; null keeps TearDown from destroying it a second time.
    stream = nullptr;
}

// The accepted ids are 0x1BD and the range ending at 0x1DF; 0x1BF and 0x1E0 lie just outside that
// range. Those two are refused before the source is asked, so its record of property calls does
// not grow.
TEST_F(OpenStream, SelectionAcceptsOnlyAudioAndPrivateStreamIds) {
    const size_t calls = source.property_ids.size();
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1BF), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1E0), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(source.property_ids.size(), calls);
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1BD), 0);
    EXPECT_EQ(stream->stream_id, 0x1BD);
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1DF), 0);
    int32_t active = 0;
    EXPECT_EQ(zauGetActiveAudioLayer(stream, &active), 0);
    EXPECT_EQ(active, 0x1DF);
    // When the source refuses, ZAU_ERR_NO_DATA_YET passes through and -1001 becomes
    // ZAU_ERR_FAILURE. Either way the earlier id, 0x1DF, stays selected.
    source.set_property_result = ZAU_ERR_NO_DATA_YET;
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1C1), ZAU_ERR_NO_DATA_YET);
    source.set_property_result = -1001;
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1C1), ZAU_ERR_FAILURE);
    EXPECT_EQ(stream->stream_id, 0x1DF);
}

// The failure code does not mean that nothing happened: the new id is stored and the reset has run
// by the time the call returns.
TEST(Selection, WithoutTimeQueryResetsAndReturnsFailure) {
    FakeSource source({0xFF, 0xFD, 0x90, 0x00});
    source.remove_time_slots();
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    // A time set by hand, so that the 0.0 expected below can only come from the reset.
    stream->frame.time = 7.0;
    const int32_t reads = source.reads;
    EXPECT_EQ(zauSetActiveAudioLayer(stream, 0x1C2), ZAU_ERR_FAILURE);
    EXPECT_EQ(stream->stream_id, 0x1C2);
    EXPECT_EQ(stream->frame.time, 0.0);
    EXPECT_EQ(source.reads, reads + 1) << "the reset refills the window once";
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

TEST(StreamInformation, EmptyBeforeTheFirstFrame) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    AudioStreamInfo2 info2;
    // Fill the record with non-zero bytes so that the zeros below must have been written by the
    // call. The OR of the fields is 0 only if each of them is 0.
    std::memset(&info2, 0x7F, sizeof info2);
    EXPECT_EQ(zauGetAudioStreamInfo2(stream, &info2), 0);
    EXPECT_EQ(info2.version | info2.channels | info2.bitrate | info2.sampling_rate | info2.layer, 0);
    AudioStreamInfo info;
    EXPECT_EQ(zauGetAudioStreamInfo(stream, &info), 0);
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.layer | info.channels | info.bitrate | info.sampling_rate | info.reserved, 0);
    EXPECT_EQ(zauGetAudioStreamInfo(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauGetAudioStreamInfo2(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

TEST(StreamInformation, TestPassesTheSourceAnswerThrough) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    StreamListEntry entries[4];
    StreamList list{{0, 0, 0}, 0, 0, 4, entries};
    // Creation treats this answer as success and returns 0, but the test call hands it to the host
    // as it is, with the caller's list filled.
    source.list_result = ZAU_STREAM_LIST_ALTERNATE_OK;
    EXPECT_EQ(zauTestAudioStream(stream, &list), ZAU_STREAM_LIST_ALTERNATE_OK);
    EXPECT_EQ(list.filled, 1);
    EXPECT_EQ(entries[0].stream_id, 0x1C0);
    source.list_result = -1002;
    EXPECT_EQ(zauTestAudioStream(stream, &list), ZAU_ERR_FAILURE);
    EXPECT_EQ(zauTestAudioStream(stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

// 48 is not a power of two and 1024 is above the limit. Whatever accepted alignment is asked for,
// 0 included, the block must start on a 512-byte boundary.
TEST(AlignedBlock, RefusesAlignmentsThatAreNotPowersOfTwoUpTo512) {
    EXPECT_EQ(zau::aligned_block_alloc(100, 48), nullptr);
    EXPECT_EQ(zau::aligned_block_alloc(100, 1024), nullptr);
    for (size_t alignment : {0u, 1u, 32u, 512u}) {
        void* block = zau::aligned_block_alloc(100, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 512, 0u);
        zau::aligned_block_free(block);
    }
    zau::aligned_block_free(nullptr);
}

// Copying transfers the samples into the target's own buffer and must not replace its pcm pointer;
// otherwise both records would share one buffer when they are destroyed. With 2 channels and 3
// samples, 6 values are copied and the seventh stays 0.
TEST(FrameRecords, CreateCopyDestroy) {
    AudioFrame* a = nullptr;
    AudioFrame* b = nullptr;
    ASSERT_EQ(zauCreateAudioFrame(&a), 0);
    ASSERT_EQ(zauCreateAudioFrame(&b), 0);
    EXPECT_EQ(a->nch | a->bitrate | a->sampling_rate | a->sample_count, 0);
    EXPECT_EQ(a->time, 0.0);
    ASSERT_NE(a->pcm, nullptr);
    for (int i = 0; i < ZAU_FRAME_BUFFER_BYTES / 2; ++i) ASSERT_EQ(a->pcm[i], 0);

    a->nch = 2;
    a->sample_count = 3;
    a->bitrate = 128000;
    a->time = 1.25;
    for (int i = 0; i < 6; ++i) a->pcm[i] = static_cast<int16_t>(100 + i);
    int16_t* own = b->pcm;
    EXPECT_EQ(zauCopyAudioFrame(a, b), 0);
    EXPECT_EQ(b->pcm, own);
    EXPECT_EQ(b->bitrate, 128000);
    EXPECT_EQ(b->time, 1.25);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->pcm[i], 100 + i);
    EXPECT_EQ(b->pcm[6], 0) << "only the samples the frame holds are copied";

    a->sample_count = 1 << 20;  // more than any buffer holds: the copy stops at the buffer's end
    EXPECT_EQ(zauCopyAudioFrame(a, b), 0);
    EXPECT_EQ(zauCopyAudioFrame(nullptr, b), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauCopyAudioFrame(a, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauCreateAudioFrame(nullptr), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zauDestroyAudioFrame(a), 0);
    EXPECT_EQ(zauDestroyAudioFrame(b), 0);
    // Unlike aligned_block_free, which is called with null above, destroying a null frame record
    // reports an error.
    EXPECT_EQ(zauDestroyAudioFrame(nullptr), ZAU_ERR_INVALID_ARGUMENT);
}

}  // namespace
