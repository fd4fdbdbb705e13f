// Settings, the version record and the user callback: what the setters accept, what the
// getters report, the reports a callback receives for every frame, and what a callback may call
// on its own stream while it runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "api/audio_stream.h"
#include "support/fake_source.h"
#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// The 384 given here is the frame length in bytes that the callback tests later expect in each
// header.
std::vector<uint8_t> layer2_stream(int32_t frames) { return silent_frames(kLayer2At48000, 384, frames); }

TEST(Settings, NewStreamReportsTheDefaults) {
    MemoryStream memory(layer2_stream(1));
    // Starts at a value that is neither default, so a getter that returned 0 without writing would
    // be caught.
    int32_t value = -1;
    EXPECT_EQ(zauGetAudioSP_DynRangeCompression(memory.stream(), &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(zauGetAudioSP_System(memory.stream(), &value), 0);
    EXPECT_EQ(value, 2);
}

struct SettingCase {
    const char* name;
    int32_t (*set)(AudioStream*, int32_t);
    int32_t (*get)(AudioStream*, int32_t*);
    // The order matters: every refused value is checked against the last one accepted before it.
    std::vector<std::pair<int32_t, int32_t>> values;  // value, expected result
};

// Valid and invalid values alternate, so each refusal meets a different stored value. The system
// setting has a gap in its range: 1, 2, 3 and 5 are accepted, while 4 is refused like 0 and 6.
// Both lists end by putting the default back.
const SettingCase kSettings[] = {
    {"dynamic range compression",
     zauSetAudioSP_DynRangeCompression,
     zauGetAudioSP_DynRangeCompression,
     {{1, 0}, {-1, ZAU_ERR_INVALID_ARGUMENT}, {2, 0}, {3, ZAU_ERR_INVALID_ARGUMENT}, {0, 0}}},
    {"system",
     zauSetAudioSP_System,
     zauGetAudioSP_System,
     {{5, 0},
      {0, ZAU_ERR_INVALID_ARGUMENT},
      {1, 0},
      {4, ZAU_ERR_INVALID_ARGUMENT},
      {3, 0},
      {6, ZAU_ERR_INVALID_ARGUMENT},
      {2, 0},
      {-2, ZAU_ERR_INVALID_ARGUMENT}}},
};

TEST(Settings, SettersStoreValidValuesAndRefuseOthers) {
    MemoryStream memory(layer2_stream(1));
    for (const SettingCase& c : kSettings) {
        int32_t accepted = -1;
        // Begins with what the stream itself reports, so the loop does not depend on the defaults.
        // For compression the trace is: 1 is stored, -1 is refused and the getter still says 1, 2
        // is stored, 3 is refused and the getter still says 2.
        EXPECT_EQ(c.get(memory.stream(), &accepted), 0);
        for (const auto& [value, expected] : c.values) {
            EXPECT_EQ(c.set(memory.stream(), value), expected) << c.name << " " << value;
            if (expected == 0) accepted = value;
            // Reset on each pass to a value that neither setting accepts, so a result left over
            // from the pass before cannot satisfy the comparison.
            int32_t reported = -1;
            EXPECT_EQ(c.get(memory.stream(), &reported), 0);
            EXPECT_EQ(reported, accepted) << c.name << " after " << value;
        }
        EXPECT_EQ(c.get(memory.stream(), nullptr), ZAU_ERR_INVALID_ARGUMENT) << c.name;
    }
}

TEST(Settings, SystemSettingSurvivesAMove) {
    MemoryStream memory(layer2_stream(4));
    // Uses 5 rather than the default 2, because a move that reset the setting would otherwise go
    // unnoticed.
    ASSERT_EQ(zauSetAudioSP_System(memory.stream(), 5), 0);
    ASSERT_EQ(zauSetRateAudioPosition(memory.stream(), RatePosition{}), 0);
    int32_t value = 0;
    EXPECT_EQ(zauGetAudioSP_System(memory.stream(), &value), 0);
    EXPECT_EQ(value, 5);
}

TEST(Settings, SurroundSettingsAreNotSupported) {
    MemoryStream memory(layer2_stream(1));
    AudioStream* s = memory.stream();
    // The pseudo surround setter checks the range before it answers that the feature is not
    // supported: 0 and 1 are in range, 2 and -1 are not. The surround type setter below gives the
    // same answer for every value tried, negative ones included.
    const std::pair<int32_t, int32_t> pseudo[] = {
        {0, ZAU_ERR_NOT_SUPPORTED}, {1, ZAU_ERR_NOT_SUPPORTED}, {2, ZAU_ERR_INVALID_ARGUMENT}, {-1, ZAU_ERR_INVALID_ARGUMENT}};
    for (const auto& [value, expected] : pseudo) EXPECT_EQ(zauSetAudioSP_PseudoSurround(s, value), expected) << value;
    for (int32_t value : {0, 1, 7, -3}) EXPECT_EQ(zauSetAudioSP_SurroundType(s, value), ZAU_ERR_NOT_SUPPORTED) << value;
    for (auto get : {zauGetAudioSP_PseudoSurround, zauGetAudioSP_SurroundType}) {
        // A marker value: the unsupported getters must leave the caller's variable alone. A null
        // address is still reported as an invalid argument, so that check comes before the
        // unsupported answer.
        int32_t untouched = 1234;
        EXPECT_EQ(get(s, &untouched), ZAU_ERR_NOT_SUPPORTED);
        EXPECT_EQ(untouched, 1234);
        EXPECT_EQ(get(s, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    }
}

TEST(Version, IsOneConstantRecord) {
    const VersionInfo* first = nullptr;
    const VersionInfo* second = nullptr;
    ASSERT_EQ(zauGetAudioLibraryVersion(&first), 0);
    ASSERT_EQ(zauGetAudioLibraryVersion(&second), 0);
    ASSERT_NE(first, nullptr);
    // Compares addresses, not contents: both calls must hand out the same record instead of a
    // fresh copy.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->version_number, 1);
    EXPECT_EQ(first->revision_number, 75);
    EXPECT_STREQ(first->build_date, "Jun 12 2006");
    EXPECT_STREQ(first->build_tag, "M6");
    EXPECT_EQ(zauGetAudioLibraryVersion(nullptr), ZAU_ERR_INVALID_ARGUMENT);
}

// What a report showed when it was made.
struct Report {
    int32_t kind;
    // The pointers are kept only so that tests can compare them with the addresses inside the
    // stream. They lead to storage that the stream reuses for the next report, so reading through
    // them later would not show this one.
    const FrameHeader* header;
    const LayerIData* layer1;
    const LayerIIData* layer2;
    const SideInfo* side_info;
    int32_t word5;
    intptr_t user_data;
    // Copied from the header while the callback runs, because the header copy changes with the
    // next frame. Both values are -1 when the report came without a header, as happens at the end
    // of the data.
    int32_t frame_length;
    int32_t frames_decoded;
};

// Records every report; user_data is its own address. With probe set, each report also runs
// the probe on the stream and keeps its answers.
struct Recorder {
    std::vector<Report> reports;
    // Left empty when a test only records; the callback checks for that before calling it.
    std::function<void(AudioStream*)> probe;
    AudioStream* stream = nullptr;

    // The library hands this value back in every report, so the recorder must stay at the same
    // address for as long as it is registered.
    intptr_t user_data() { return reinterpret_cast<intptr_t>(this); }
    std::vector<int32_t> kinds() const {
        std::vector<int32_t> k;
        for (const Report& r : reports) k.push_back(r.kind);
        return k;
    }

    // Static, so that it can be passed as a plain function pointer; the object is found again
    // through the user value. The report is stored before the probe runs, so nothing the probe
    // calls can alter what was recorded.
    static int32_t ZAU_CALL callback(UserCallbackRecord* record) {
        auto* self = reinterpret_cast<Recorder*>(record->user_data);
        self->reports.push_back(Report{record->kind, record->header, record->layer1_data, record->layer2_data, record->side_info,
                                       record->word5, record->user_data, record->header ? record->header->frame_length : -1,
                                       record->header ? record->header->frames_decoded : -1});
        if (self->probe) self->probe(self->stream);
        return 0;
    }
};

class Callback : public ::testing::Test {
protected:
    // Sets up the stream but registers no callback. Each test does that itself, which lets it
    // install a probe first.
    void SetUp() override {
        memory = std::make_unique<MemoryStream>(layer2_stream(kFrames));
        stream = memory->stream();
        recorder.stream = stream;
    }
    static constexpr int32_t kFrames = 5;
    std::unique_ptr<MemoryStream> memory;
    AudioStream* stream = nullptr;
    Recorder recorder;
};

// Joins the fixture to a parameter so that the plain and the Edit retrieval go through identical
// checks.
class DecodedReports : public Callback, public ::testing::WithParamInterface<RetrievalFn> {};

TEST_P(DecodedReports, EveryDecodedFrameReportsItsHeaderThenItsRecords) {
    const RetrievalFn retrieve = GetParam();
    ASSERT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), 0);
    AudioFrame* frame = nullptr;
    for (int32_t i = 0; i < kFrames; ++i) {
        // Emptied before each call so that the list compared below holds this frame's reports
        // alone.
        recorder.reports.clear();
        ASSERT_EQ(retrieve(stream, &frame), 0);
        // Comparing whole vectors checks the number of reports as well as their order. It has to
        // be a fatal check, since the second element is read further down.
        ASSERT_EQ(recorder.kinds(), (std::vector<int32_t>{ZAU_REPORT_HEADER, ZAU_REPORT_DECODED})) << "frame " << i;
        for (const Report& r : recorder.reports) {
            EXPECT_EQ(r.header, &stream->report.header) << "the copy handed to the callback";
            EXPECT_EQ(r.user_data, recorder.user_data());
            EXPECT_EQ(r.frame_length, 384);
            // The count already includes the frame being reported: the first frame shows 1 in both
            // its reports.
            EXPECT_EQ(r.frames_decoded, i + 1);
        }
        const Report& decoded = recorder.reports[1];
        EXPECT_EQ(decoded.layer1, &stream->report.layer1);
        EXPECT_EQ(decoded.layer2, &stream->report.layer2);
        EXPECT_EQ(decoded.side_info, &stream->report.side_info);
        EXPECT_EQ(decoded.word5, 0);
    }
    // At the end of the data the inspection step still reports, with no header before it.
    recorder.reports.clear();
    // This is the sixth call on a stream of five frames.
    EXPECT_EQ(retrieve(stream, &frame), ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(recorder.kinds(), (std::vector<int32_t>{ZAU_REPORT_DECODED}));
}

// The names replace the default numeric suffixes and follow the order of the values, index 0 being
// the plain variant.
INSTANTIATE_TEST_SUITE_P(Retrieval, DecodedReports, ::testing::Values(zauGetNextAudioFrame, zauGetNextAudioFrameEdit),
                         [](const auto& info) { return info.index == 0 ? std::string("plain") : std::string("edit"); });

TEST_F(Callback, RawRetrievalReportsOnlyHeaders) {
    ASSERT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), 0);
    AudioFrame* frame = nullptr;
    while (zauGetNextAudioFrameBin(stream, &frame) == 0) {
    }
    // The parentheses pick the constructor that makes kFrames copies of one kind; braces would
    // make a list of two elements. An exact match also shows that the final, failing call added no
    // report, unlike in the decoding variants.
    EXPECT_EQ(recorder.kinds(), std::vector<int32_t>(kFrames, ZAU_REPORT_HEADER));
}

TEST_F(Callback, NullCallbackEndsTheReports) {
    ASSERT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(recorder.reports.size(), 2u);
    // The user value is still passed, so the null callback alone is what stops the reports.
    ASSERT_EQ(zauSetUserAudioCallback(stream, nullptr, recorder.user_data()), 0);
    // One frame was taken above and these calls take three more, so the five frames are enough for
    // all of them to succeed.
    for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
        ASSERT_EQ(retrieve(stream, &frame), 0);
    }
    EXPECT_EQ(recorder.reports.size(), 2u);
}

struct ProbeCall {
    const char* name;
    // The lambdas in the table capture nothing and so convert to this pointer type; each supplies
    // the further arguments its function needs.
    int32_t (*call)(AudioStream*);
    int32_t expected;
};

// While the callback runs, its stream refuses every function with the idle check and answers
// the ones with the plain check.
const ProbeCall kProbeCalls[] = {
    {"SetDynRangeCompression", [](AudioStream* s) { return zauSetAudioSP_DynRangeCompression(s, 1); }, ZAU_ERR_BUSY},
    {"SetSystem", [](AudioStream* s) { return zauSetAudioSP_System(s, 3); }, ZAU_ERR_BUSY},
    {"SetPseudoSurround", [](AudioStream* s) { return zauSetAudioSP_PseudoSurround(s, 0); }, ZAU_ERR_BUSY},
    {"SetSurroundType", [](AudioStream* s) { return zauSetAudioSP_SurroundType(s, 0); }, ZAU_ERR_BUSY},
    {"SetUserAudioCallback", [](AudioStream* s) { return zauSetUserAudioCallback(s, nullptr, 0); }, ZAU_ERR_BUSY},
    {"GetNextAudioFrame",
     [](AudioStream* s) {
         AudioFrame* f;
         return zauGetNextAudioFrame(s, &f);
     },
     ZAU_ERR_BUSY},
    {"GetNextAudioFrameBin",
     [](AudioStream* s) {
         AudioFrame* f;
         return zauGetNextAudioFrameBin(s, &f);
     },
     ZAU_ERR_BUSY},
    {"SetRateAudioPosition", [](AudioStream* s) { return zauSetRateAudioPosition(s, RatePosition{}); }, ZAU_ERR_BUSY},
    {"SetRateAudioPositionEdit", [](AudioStream* s) { return zauSetRateAudioPositionEdit(s, RatePosition{}); }, ZAU_ERR_BUSY},
    {"SetTimeAudioPosition", [](AudioStream* s) { return zauSetTimeAudioPosition(s, 0.0); }, ZAU_ERR_BUSY},
    {"SetAbsAudioPosition", [](AudioStream* s) { return zauSetAbsAudioPosition(s, AbsPosition{}); }, ZAU_ERR_BUSY},
    {"GetRateAudioPosition",
     [](AudioStream* s) {
         RatePosition p;
         return zauGetRateAudioPosition(s, &p);
     },
     ZAU_ERR_BUSY},
    {"GetAbsAudioPosition",
     [](AudioStream* s) {
         AbsPosition p;
         return zauGetAbsAudioPosition(s, &p);
     },
     ZAU_ERR_BUSY},
    {"InitAudioFrameConversion", [](AudioStream* s) { return zauInitAudioFrameConversion(s, 44100); }, ZAU_ERR_BUSY},
    {"ConvertAudioFrame", [](AudioStream* s) { return zauConvertAudioFrame(s, &s->frame); }, ZAU_ERR_BUSY},
    {"Destroy", [](AudioStream* s) { return zauDestroyAudioStream(s); }, ZAU_ERR_BUSY},
    {"GetDynRangeCompression",
     [](AudioStream* s) {
         int32_t v;
         return zauGetAudioSP_DynRangeCompression(s, &v);
     },
     0},
    {"GetSystem",
     [](AudioStream* s) {
         int32_t v;
         return zauGetAudioSP_System(s, &v);
     },
     0},
    {"GetPseudoSurround",
     [](AudioStream* s) {
         int32_t v;
         return zauGetAudioSP_PseudoSurround(s, &v);
     },
     ZAU_ERR_NOT_SUPPORTED},
    {"GetSurroundType",
     [](AudioStream* s) {
         int32_t v;
         return zauGetAudioSP_SurroundType(s, &v);
     },
     ZAU_ERR_NOT_SUPPORTED},
    {"GetTimeAudioPosition",
     [](AudioStream* s) {
         double t;
         return zauGetTimeAudioPosition(s, &t);
     },
     0},
    {"GetTimeAudioPositionEdit",
     [](AudioStream* s) {
         double t;
         return zauGetTimeAudioPositionEdit(s, &t);
     },
     0},
    {"GetActiveAudioLayer",
     [](AudioStream* s) {
         int32_t id;
         return zauGetActiveAudioLayer(s, &id);
     },
     0},
};

TEST_F(Callback, OwnStreamAnswersOnlyThePlainCheckFunctions) {
    // One inner list per report, with answers in the order of kProbeCalls. They are only collected
    // inside the callback and are compared after the retrieval has returned.
    std::vector<std::vector<int32_t>> answers;
    recorder.probe = [&](AudioStream* s) {
        answers.emplace_back();
        for (const ProbeCall& call : kProbeCalls) answers.back().push_back(call.call(s));
    };
    // Registered after the probe is set. The probe itself tries to remove the callback and to
    // destroy the stream; because both are refused, the retrieval still succeeds and the second
    // report still arrives.
    ASSERT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(answers.size(), 2u) << "a header report and a decoded report";
    for (const std::vector<int32_t>& report : answers) {
        // The index pairs each answer with its table entry. Both reports must give the same
        // answers, so the stream counts as busy during the header report and the decoded report
        // alike.
        for (size_t i = 0; i < report.size(); ++i) EXPECT_EQ(report[i], kProbeCalls[i].expected) << kProbeCalls[i].name;
    }
    int32_t drc = -1;
    EXPECT_EQ(zauGetAudioSP_DynRangeCompression(stream, &drc), 0);
    // The probe tried to set 1 in each report, so the default 0 shows that neither attempt got
    // through.
    EXPECT_EQ(drc, 0) << "the refused setter changed the setting";
}

// A source that no longer offers a stream this library decodes: the callback and the user
// value are stored, the decoding step stays as it was.
TEST(CallbackRefusal, UnsupportedStreamKeepsTheDecodingStep) {
    FakeSource source(layer2_stream(6));
    AudioStream* stream = nullptr;
    ASSERT_EQ(zauCreateAudioStream(&stream, source.audio()), 0);
    Recorder recorder;
    AudioFrame* frame = nullptr;

    // Changed only after the stream exists, so creation succeeds and the refusal comes from
    // setting the callback.
    source.list_kind = 3;
    // The error does not mean that nothing happened: the next frame's header report proves that
    // the callback was stored.
    EXPECT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), ZAU_ERR_UNSUPPORTED_STREAM);
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    EXPECT_EQ(recorder.kinds(), (std::vector<int32_t>{ZAU_REPORT_HEADER})) << "headers reported, no inspection";

    source.list_kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    recorder.reports.clear();
    // The same call with an accepted kind also switches the decoding step, and from here on a
    // decoded report follows the header.
    ASSERT_EQ(zauSetUserAudioCallback(stream, Recorder::callback, recorder.user_data()), 0);
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    EXPECT_EQ(recorder.kinds(), (std::vector<int32_t>{ZAU_REPORT_HEADER, ZAU_REPORT_DECODED}));

    // A refused null callback is stored all the same; the inspection step stays but has no one
    // to report to.
    source.list_kind = 3;
    recorder.reports.clear();
    EXPECT_EQ(zauSetUserAudioCallback(stream, nullptr, 0), ZAU_ERR_UNSUPPORTED_STREAM);
    // Retrieval does not depend on the refused call: the frame is still delivered, just without
    // any report.
    ASSERT_EQ(zauGetNextAudioFrame(stream, &frame), 0);
    EXPECT_TRUE(recorder.reports.empty());
    // Destroyed by hand because no fixture does it here, and while the source, a local of this
    // test, is still alive.
    EXPECT_EQ(zauDestroyAudioStream(stream), 0);
}

}  // namespace
