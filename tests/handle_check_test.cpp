// Every stream function refuses a null handle with -7 and a handle that is not a live stream
// with -15, before it touches anything; an MPEG-2.5 stream is refused once for every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/fake_source.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// Runs one table of stream functions against handles that must be refused: null, a block of filler
// bytes and a stream already destroyed. Each entry wraps a function so that the handle is its only
// open argument, which lets a single loop cover them all and name the one that fails. A function
// added to the interface is covered only once it has an entry in the table. The last test leaves
// handles aside and follows the result codes for a stream of an unsupported version through the
// three retrieval functions.
struct StreamFunction {
    const char* name;
    std::function<int32_t(AudioStream*)> call;
};

const std::vector<StreamFunction>& stream_functions() {
    // The output arguments are static so that the lambdas can use them without capturing, and so
    // that they still exist whenever an entry is called later. They are real objects, which leaves
    // the handle as the reason for a refusal.
    static int32_t value;
    static double seconds;
    static AudioFrame* frame;
    static RatePosition rate;
    static AbsPosition abs;
    static AudioStreamInfo info;
    static AudioStreamInfo2 info2;
    static StreamList list;
    static AudioFrame own{};
    // Built on the first call and shared by the tests after that, which is why a reference can be
    // returned.
    static const std::vector<StreamFunction> functions = {
        {"Destroy", [](AudioStream* s) { return zauDestroyAudioStream(s); }},
        {"Connect", [](AudioStream* s) { return zauConnectAudioStream(s); }},
        {"Disconnect", [](AudioStream* s) { return zauDisconnectAudioStream(s); }},
        {"SetActiveAudioLayer", [](AudioStream* s) { return zauSetActiveAudioLayer(s, 0x1C0); }},
        {"GetActiveAudioLayer", [](AudioStream* s) { return zauGetActiveAudioLayer(s, &value); }},
        {"GetNextAudioFrame", [](AudioStream* s) { return zauGetNextAudioFrame(s, &frame); }},
        {"GetNextAudioFrameEdit", [](AudioStream* s) { return zauGetNextAudioFrameEdit(s, &frame); }},
        {"GetNextAudioFrameBin", [](AudioStream* s) { return zauGetNextAudioFrameBin(s, &frame); }},
        {"GetAudioStreamInfo", [](AudioStream* s) { return zauGetAudioStreamInfo(s, &info); }},
        {"GetAudioStreamInfo2", [](AudioStream* s) { return zauGetAudioStreamInfo2(s, &info2); }},
        {"TestAudioStream", [](AudioStream* s) { return zauTestAudioStream(s, &list); }},
        {"SetRateAudioPosition", [](AudioStream* s) { return zauSetRateAudioPosition(s, rate); }},
        {"SetRateAudioPositionEdit", [](AudioStream* s) { return zauSetRateAudioPositionEdit(s, rate); }},
        {"GetRateAudioPosition", [](AudioStream* s) { return zauGetRateAudioPosition(s, &rate); }},
        {"SetTimeAudioPosition", [](AudioStream* s) { return zauSetTimeAudioPosition(s, 1.0); }},
        {"GetTimeAudioPosition", [](AudioStream* s) { return zauGetTimeAudioPosition(s, &seconds); }},
        {"GetTimeAudioPositionEdit", [](AudioStream* s) { return zauGetTimeAudioPositionEdit(s, &seconds); }},
        {"SetAbsAudioPosition", [](AudioStream* s) { return zauSetAbsAudioPosition(s, abs); }},
        {"GetAbsAudioPosition", [](AudioStream* s) { return zauGetAbsAudioPosition(s, &abs); }},
        {"SetDynRangeCompression", [](AudioStream* s) { return zauSetAudioSP_DynRangeCompression(s, 0); }},
        {"GetDynRangeCompression", [](AudioStream* s) { return zauGetAudioSP_DynRangeCompression(s, &value); }},
        {"SetSystem", [](AudioStream* s) { return zauSetAudioSP_System(s, 2); }},
        {"GetSystem", [](AudioStream* s) { return zauGetAudioSP_System(s, &value); }},
        {"SetPseudoSurround", [](AudioStream* s) { return zauSetAudioSP_PseudoSurround(s, 0); }},
        {"GetPseudoSurround", [](AudioStream* s) { return zauGetAudioSP_PseudoSurround(s, &value); }},
        {"SetSurroundType", [](AudioStream* s) { return zauSetAudioSP_SurroundType(s, 0); }},
        {"GetSurroundType", [](AudioStream* s) { return zauGetAudioSP_SurroundType(s, &value); }},
        {"SetUserAudioCallback", [](AudioStream* s) { return zauSetUserAudioCallback(s, nullptr, 0); }},
        {"InitAudioFrameConversion", [](AudioStream* s) { return zauInitAudioFrameConversion(s, 44100); }},
        {"ConvertAudioFrame", [](AudioStream* s) { return zauConvertAudioFrame(s, &own); }},
    };
    return functions;
}

TEST(HandleCheck, NullHandleIsAnInvalidArgument) {
    for (const StreamFunction& f : stream_functions()) EXPECT_EQ(f.call(nullptr), ZAU_ERR_INVALID_ARGUMENT) << f.name;
}

TEST(HandleCheck, RecordWithoutTheMagicIsNotAStream) {
    // Aligned and a good deal larger than a few fields, so that reading a mark from it as if it
    // were a stream stays inside the array.
    alignas(64) unsigned char bogus[4096];
    // Gives every byte the same nonzero value, so the refusal does not depend on what the stack
    // happened to hold.
    std::memset(bogus, 0x5A, sizeof bogus);
    for (const StreamFunction& f : stream_functions()) {
        EXPECT_EQ(f.call(reinterpret_cast<AudioStream*>(bogus)), ZAU_ERR_INVALID_HANDLE) << f.name;
    }
}

TEST(HandleCheck, DestroyedStreamIsNotAStream) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    ASSERT_EQ(zauDestroyAudioStream(stream), 0);
    // The table contains destroy itself, so a second destroy of the same handle must also be
    // refused and not release the stream twice.
    for (const StreamFunction& f : stream_functions()) EXPECT_EQ(f.call(stream), ZAU_ERR_INVALID_HANDLE) << f.name;
}

// Ten MPEG-2.5 Layer III mono frames at 11025 Hz, 64 kbit/s (417 bytes each).
std::vector<uint8_t> mpeg25_stream() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 10; ++i) {
        const uint8_t header[4] = {0xFF, 0xE3, 0x80, 0xC0};
        bytes.insert(bytes.end(), header, header + 4);
        // With the 4 header bytes this makes 417, the length the header implies: 72 * 64000 /
        // 11025 = 417.96, rounded down. The next header must start exactly there.
        bytes.resize(bytes.size() + 413, 0);
    }
    return bytes;
}

TEST(HandleCheck, Mpeg25StreamIsRefusedOnceForEveryFrameThenEnds) {
    for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
        // A new stream for each function, because the calls below use it up.
        MemoryStream memory(mpeg25_stream());
        AudioFrame placeholder{};
        // Two calls more than there are frames, so the end code is seen to repeat after it was
        // first returned.
        for (int i = 0; i < 12; ++i) {
            // Set to a non-null address before each call, so the null check below proves that this
            // very call cleared the pointer.
            AudioFrame* frame = &placeholder;
            EXPECT_EQ(retrieve(memory.stream(), &frame), i < 10 ? ZAU_ERR_UNSUPPORTED_STREAM : ZAU_ERR_END_OF_DATA)
                << "call " << i;
            EXPECT_EQ(frame, nullptr);
        }
    }
}

}  // namespace
