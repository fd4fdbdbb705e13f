// A user callback may write into everything it is handed: the frame header of both reports, the
// layer records of the decoded report, and the report record itself. None of it may change
// what the decoder does: with a callback that writes nonsense on every report, each stream
// decodes to the same samples (and the raw step to the same bytes) as without a callback, and
// every report shows the records as they are defined, whatever the previous report wrote. Nor
// may what it writes into the frame handed out before.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

using Write = void (*)(UserCallbackRecord* record);

// One way of spoiling a record; what labels the failure messages. The write runs on header and
// decoded reports alike, so it must cope with layer records that are null.
struct WriteCase {
    const char* what;
    Write write;
};

// Fills a record handed to the callback with one byte value.
template <class Record>
void fill(Record* record, int value) {
    // Null is skipped because the cases that fill layer records also run on header reports, for
    // which scribble does not require those pointers to be set.
    if (record) std::memset(static_cast<void*>(record), value, sizeof *record);
}

// Planted in the record's user_callback by one of the cases. It runs only if the decoder takes the
// function to call from the record a report has written to, and then it fails the test.
int32_t ZAU_CALL stray_callback(UserCallbackRecord*) {
    ADD_FAILURE() << "a callback that a report wrote into the record was called";
    return 0;
}

// The table is built once and shared by both tests that go through it. The lambdas capture
// nothing, which lets them convert to the plain function pointer Write. Writes to the header need
// no null check, since scribble returns before the write when the header is missing.
const std::vector<WriteCase>& write_cases() {
    static const std::vector<WriteCase> cases = {
        {"frame_length huge", [](UserCallbackRecord* r) { r->header->frame_length = 0x7FFFFFFF; }},
        {"frame_length negative", [](UserCallbackRecord* r) { r->header->frame_length = -100000; }},
        {"frame_length zero", [](UserCallbackRecord* r) { r->header->frame_length = 0; }},
        {"version_id MPEG-2.5", [](UserCallbackRecord* r) { r->header->version_id = 0; }},
        {"version_id out of range", [](UserCallbackRecord* r) { r->header->version_id = -77; }},
        {"layer reserved", [](UserCallbackRecord* r) { r->header->layer = 0; }},
        {"layer out of range", [](UserCallbackRecord* r) { r->header->layer = 200; }},
        {"id flipped", [](UserCallbackRecord* r) { r->header->id ^= 1; }},
        {"bitrate_index out of range", [](UserCallbackRecord* r) { r->header->bitrate_index = 255; }},
        {"sampling_frequency out of range", [](UserCallbackRecord* r) { r->header->sampling_frequency = 255; }},
        {"protection_bit flipped", [](UserCallbackRecord* r) { r->header->protection_bit ^= 1; }},
        {"mode out of range", [](UserCallbackRecord* r) { r->header->mode = 200; }},
        {"mode_extension out of range", [](UserCallbackRecord* r) { r->header->mode_extension = 200; }},
        {"side_info_length huge", [](UserCallbackRecord* r) { r->header->side_info_length = 100000; }},
        {"side_info_length negative", [](UserCallbackRecord* r) { r->header->side_info_length = -40; }},
        {"bound huge", [](UserCallbackRecord* r) { r->header->bound = 100000; }},
        {"bound negative", [](UserCallbackRecord* r) { r->header->bound = -5; }},
        {"frames_decoded reset", [](UserCallbackRecord* r) { r->header->frames_decoded = 0; }},
        {"fixed_header cleared", [](UserCallbackRecord* r) { r->header->fixed_header = 0; }},
        {"fixed_header changed", [](UserCallbackRecord* r) { r->header->fixed_header ^= 0x00180000u; }},
        {"header bytes 0xFF", [](UserCallbackRecord* r) { fill(r->header, 0xFF); }},
        {"header bytes 0x80", [](UserCallbackRecord* r) { fill(r->header, 0x80); }},
        {"Layer I allocation",
         [](UserCallbackRecord* r) {
             // The chained assignment spoils an entry of each channel, so that a stray value is
             // noticed whichever of the two the decoder might read back.
             if (r->layer1_data) r->layer1_data->allocation[1][31] = r->layer1_data->allocation[0][0] = 99;
         }},
        {"Layer I scale factors",
         [](UserCallbackRecord* r) {
             if (r->layer1_data) r->layer1_data->scalefactor[0][5] = -1000;
         }},
        {"Layer II allocation",
         [](UserCallbackRecord* r) {
             if (r->layer2_data) r->layer2_data->allocation[0][3] = r->layer2_data->allocation[1][31] = -99;
         }},
        {"Layer II scfsi",
         [](UserCallbackRecord* r) {
             if (r->layer2_data) r->layer2_data->scfsi[1][0] = 9;
         }},
        {"Layer II scale factors",
         [](UserCallbackRecord* r) {
             if (r->layer2_data) r->layer2_data->scalefactor[2][1][7] = 100000;
         }},
        {"main_data_begin huge",
         [](UserCallbackRecord* r) {
             // A value of 1 << 30 is far beyond any real bit count but still fits a 32-bit int, so
             // the write itself does not overflow.
             if (r->side_info) r->side_info->main_data_begin = 1 << 30;
         }},
        {"part2_3_length huge",
         [](UserCallbackRecord* r) {
             if (r->side_info) r->side_info->part2_3_length[1][1] = r->side_info->part2_3_length[0][0] = 1 << 30;
         }},
        {"big_values huge",
         [](UserCallbackRecord* r) {
             if (r->side_info) r->side_info->big_values[1][1] = r->side_info->big_values[0][0] = 100000;
         }},
        {"table_select out of range",
         [](UserCallbackRecord* r) {
             if (r->side_info) r->side_info->table_select[1][1][2] = r->side_info->table_select[0][0][0] = 77;
         }},
        {"block type and switching",
         [](UserCallbackRecord* r) {
             // Several fields are written together here, so one early return replaces a null check
             // on each line.
             if (!r->side_info) return;
             r->side_info->window_switching_flag[1][1] = 1;
             r->side_info->block_type[1][1] = 9;
             r->side_info->mixed_block_flag[1][1] = 5;
         }},
        {"region counts huge",
         [](UserCallbackRecord* r) {
             if (!r->side_info) return;
             // One count goes far too high and the other far below zero, so their sum looks
             // harmless while each value alone is out of range.
             r->side_info->region0_count[1][1] = 1000;
             r->side_info->region1_count[1][1] = -1000;
         }},
        {"scale factor selection out of range",
         [](UserCallbackRecord* r) {
             if (!r->side_info) return;
             r->side_info->scalefac_compress[1][1] = 5000;
             r->side_info->scfsi[1][3] = 7;
             r->side_info->count1table_select[1][1] = 9;
             r->side_info->subblock_gain[1][1][2] = 99;
         }},
        {"scale factors huge",
         [](UserCallbackRecord* r) {
             if (r->side_info) r->side_info->scalefac[1][1][63] = r->side_info->scalefac[0][0][0] = 1 << 20;
         }},
        {"every layer record 0xFF",
         [](UserCallbackRecord* r) {
             // All bytes 0xFF make signed integer fields -1; the next case uses 0x7F, which makes
             // them large and positive, so both directions are covered.
             fill(r->layer1_data, 0xFF);
             fill(r->layer2_data, 0xFF);
             fill(r->side_info, 0xFF);
         }},
        {"every layer record 0x7F",
         [](UserCallbackRecord* r) {
             fill(r->layer1_data, 0x7F);
             fill(r->layer2_data, 0x7F);
             fill(r->side_info, 0x7F);
         }},
        {"record pointers cleared",
         [](UserCallbackRecord* r) {
             // The next report has to show these pointers set again: scribble counts a fault for a
             // null header on either report and for a null layer record on a decoded one.
             r->header = nullptr;
             r->layer1_data = nullptr;
             r->layer2_data = nullptr;
             r->side_info = nullptr;
         }},
        {"record kind, user value and callback",
         [](UserCallbackRecord* r) {
             // These fields are checked at the start of the next report, so a record that is not
             // set up afresh shows as a fault there, and a call through the changed pointer shows
             // in stray_callback.
             r->kind = 99;
             r->user_data = 12345;
             r->user_callback = stray_callback;
         }},
        {"record callback cleared", [](UserCallbackRecord* r) { r->user_callback = nullptr; }},
    };
    return cases;
}

// The callback of one decoding: it checks what it is handed, then applies the write.
struct Scribbler {
    Write write = nullptr;
    // Holds this object's own address as an integer. It serves as a distinctive value to compare,
    // while the callback finds the object through active.
    intptr_t user_data = 0;
    int32_t header_reports = 0;
    int32_t decoded_reports = 0;
    // Counted rather than asserted inside the callback, so that expect_unchanged can report the
    // total once, with the name of the case.
    int32_t faults = 0;
};

// Set by expect_unchanged just before the decoding with a callback and cleared after it; scribble
// dereferences it without a check, so it must be set whenever that callback can run.
Scribbler* active = nullptr;

// The checks come before the write, so each report is judged as the decoder delivered it. Damage
// from one report is therefore found on a later one, by a wrong user value, pointer, kind or
// count.
int32_t ZAU_CALL scribble(UserCallbackRecord* record) {
    Scribbler& self = *active;
    // Returning here skips the write as well, which keeps the header cases from dereferencing a
    // null header. The skipped report is missing from the counts too, so the totals also disagree.
    if (record->user_data != self.user_data || record->user_callback != scribble || !record->header) {
        ++self.faults;
        return 0;
    }
    if (record->kind == ZAU_REPORT_HEADER) {
        ++self.header_reports;
        // The header's own count must include the frame being reported: it is 1 on the first
        // header report and 2 on the second, even after a case has reset it to 0. The shift by 21
        // leaves the top 11 bits of the 32-bit header, the sync word, which must be all ones.
        if (record->header->frames_decoded != self.header_reports || (record->header->fixed_header >> 21) != 0x7FF) ++self.faults;
    } else if (record->kind == ZAU_REPORT_DECODED) {
        ++self.decoded_reports;
        // All three layer records are required on every decoded report, whichever layer the stream
        // uses.
        if (!record->layer1_data || !record->layer2_data || !record->side_info || record->word5 != 0) ++self.faults;
    } else {
        ++self.faults;
    }
    self.write(record);
    return 0;
}

// A write into the frame that the previous retrieval handed out, made by the callback while the
// next retrieval runs: the decoder takes the frame's format from its own header, never from the
// frame it hands out.
struct FrameWrite {
    const char* what;
    void (*write)(AudioFrame* frame);
};

// Besides impossible values the list has a plausible one: 3 - nch turns 1 into 2 and 2 into 1,
// which a range check would not notice.
const FrameWrite kFrameWrites[] = {
    {"nch huge", [](AudioFrame* f) { f->nch = 0x40000000; }},
    {"nch negative", [](AudioFrame* f) { f->nch = -2; }},
    {"nch zero", [](AudioFrame* f) { f->nch = 0; }},
    {"nch swapped", [](AudioFrame* f) { f->nch = 3 - f->nch; }},
    {"bitrate nonsense", [](AudioFrame* f) { f->bitrate = -1; }},
    {"sampling_rate nonsense", [](AudioFrame* f) { f->sampling_rate = 1; }},
};

struct FrameScribbler {
    const FrameWrite* write = nullptr;
    // Null until the first retrieval has succeeded, so the first header report has nothing to
    // write to.
    AudioFrame* handed = nullptr;  // the frame of the last retrieval
};

FrameScribbler* frame_scribbler = nullptr;

int32_t ZAU_CALL scribble_on_frame(UserCallbackRecord* record) {
    FrameScribbler& self = *frame_scribbler;
    // At the header report the retrieval in progress has not yet returned, so handed still points
    // to the frame of the one before it.
    if (record->kind == ZAU_REPORT_HEADER && self.handed) self.write->write(self.handed);
    return 0;
}

struct StreamCase {
    const char* name;
    bool shared;  // in the shared conformance folder, else in tests/data
};

// Google Test finds this overload by argument-dependent lookup and prints the stream's name
// instead of the raw bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class CallbackWrites : public ::testing::TestWithParam<StreamCase> {
protected:
    // An empty result means that the stream is not available, and the tests then skip instead of
    // failing. Without a vectors folder the shared streams end up there, while those in the test
    // data folder still run.
    std::vector<uint8_t> load() {
        const StreamCase& c = GetParam();
        if (!c.shared) return read_file(test_data_dir() + "/" + c.name);
        const std::string dir = vectors_dir();
        if (dir.empty()) return {};
        return read_file(dir + "/conformance/" + c.name);
    }

    // Decodes the bytes twice with the same retrieval function, first without a callback and then
    // with the scribbling one, and compares the end code, frame count and output. The report
    // counts are checked as well, so a callback that was never called cannot pass.
    void expect_unchanged(const std::vector<uint8_t>& bytes, RetrievalFn retrieve, const WriteCase& c) {
        const Decoded plain = decode_all(bytes, 0, retrieve);
        // Without this, a stream that yields no frames would make the comparisons below hold
        // trivially.
        ASSERT_GT(plain.frames, 0);
        Scribbler scribbler;
        scribbler.write = c.write;
        scribbler.user_data = reinterpret_cast<intptr_t>(&scribbler);
        active = &scribbler;
        const Decoded written = decode_all(bytes, 0, retrieve, plain.frames + 10, [&](AudioStream* stream) {
            ASSERT_EQ(zauSetUserAudioCallback(stream, scribble, scribbler.user_data), 0);
        });
        // The scribbler is a local object, so the global must not keep pointing to it after this
        // call.
        active = nullptr;
        EXPECT_EQ(written.end_code, plain.end_code) << c.what;
        EXPECT_EQ(written.frames, plain.frames) << c.what;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of two long
        // sample vectors.
        EXPECT_TRUE(written.pcm == plain.pcm) << c.what << ": the output changed";
        EXPECT_EQ(scribbler.faults, 0) << c.what << ": a report showed what an earlier one wrote";
        EXPECT_EQ(scribbler.header_reports, plain.frames) << c.what;
        // The raw retrieval is expected to make no decoded reports. The decoding one makes one
        // more than the frames it delivers: 10 frames go with 10 header reports and 11 decoded
        // reports.
        const int32_t decoded_reports = retrieve == zauGetNextAudioFrameBin ? 0 : plain.frames + 1;
        EXPECT_EQ(scribbler.decoded_reports, decoded_reports) << c.what;
    }
};

TEST_P(CallbackWrites, DecodedOutputIsTheSameAsWithoutACallback) {
    const std::vector<uint8_t> bytes = load();
    if (bytes.empty()) GTEST_SKIP() << "stream not found";
    for (const WriteCase& c : write_cases()) expect_unchanged(bytes, zauGetNextAudioFrame, c);
}

TEST_P(CallbackWrites, RawFramesAreTheSameAsWithoutACallback) {
    const std::vector<uint8_t> bytes = load();
    if (bytes.empty()) GTEST_SKIP() << "stream not found";
    for (const WriteCase& c : write_cases()) expect_unchanged(bytes, zauGetNextAudioFrameBin, c);
}

// Runs its own retrieval loop because the callback needs the address of the latest frame, which
// has to be passed on between one retrieval and the next.
TEST_P(CallbackWrites, FrameWritesDuringTheHeaderReportChangeNothing) {
    const std::vector<uint8_t> bytes = load();
    if (bytes.empty()) GTEST_SKIP() << "stream not found";
    const Decoded plain = decode_all(bytes);
    ASSERT_GT(plain.frames, 0);
    for (const FrameWrite& w : kFrameWrites) {
        MemoryStream memory(bytes);
        ASSERT_EQ(memory.create_result(), 0);
        FrameScribbler scribbler;
        scribbler.write = &w;
        frame_scribbler = &scribbler;
        ASSERT_EQ(zauSetUserAudioCallback(memory.stream(), scribble_on_frame, 0), 0);
        std::vector<int16_t> pcm;
        int32_t frames = 0;
        AudioFrame* frame = nullptr;
        int32_t result = 0;
        // The bound lets at most one frame too many through. If the plain decoding gave 10 frames,
        // a run that does not end stops after 11, with result still 0, and the checks below fail
        // instead of the loop going on.
        while (frames <= plain.frames && (result = zauGetNextAudioFrame(memory.stream(), &frame)) == 0) {
            ++frames;
            // The length uses the channel count of the plain decoding, not frame->nch, so a
            // spoiled count in the frame cannot send the copy past the samples.
            pcm.insert(pcm.end(), frame->pcm, frame->pcm + plain.nch * frame->sample_count);
            // Set only after the samples are copied; the next header report then writes into this
            // frame while the decoder works on the following one.
            scribbler.handed = frame;
        }
        frame_scribbler = nullptr;
        EXPECT_EQ(result, plain.end_code) << w.what;
        EXPECT_EQ(frames, plain.frames) << w.what;
        EXPECT_TRUE(pcm == plain.pcm) << w.what << ": the output changed";
    }
}

// The names contain slashes, dots and hyphens, which Google Test does not accept in test names, so
// they go through test_name_of.
INSTANTIATE_TEST_SUITE_P(Streams, CallbackWrites,
                         ::testing::Values(StreamCase{"layer2/joint_48k_128.mp2", false},
                                           StreamCase{"layer2/lsf_joint_24k_64.mp2", false},
                                           StreamCase{"layer2/dual_44k_96_crc.mp2", false}, StreamCase{"sources/vbr.mp3", false},
                                           StreamCase{"l1-fl2.bit", true}, StreamCase{"l3-si_block.bit", true},
                                           StreamCase{"M2L3_compl24.bit", true}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return test_name_of(info.param.name); });

}  // namespace
