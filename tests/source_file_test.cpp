// The file source: the audio between the tags, the reasons a file cannot be read, the frame
// walk, the encoder's info frame, and time positions (bit rate, table of contents, frame index).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/frame_builder.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Braced byte lists can stand next to built tags in the calls, because each element converts to
// Bytes. Empty parts add nothing.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Tag payloads hold an MPEG header pattern, which must never reach the decoder.
Bytes fake_audio(size_t size) {
    // The pattern is planted at bytes 0, 37, 74 and so on, as long as all four bytes fit. The 125
    // bytes in id3v1() get it at 0, 37, 74 and 111. The first copy sits right behind the tag's own
    // header, where a reader that skips too little meets it at once.
    Bytes b(size, 0x20);
    for (size_t i = 0; i + 4 <= size; i += 37) {
        b[i] = 0xFF;
        b[i + 1] = 0xFD;
        b[i + 2] = 0x80;
        b[i + 3] = 0x04;
    }
    return b;
}

// Packs the value seven bits to a byte, high part first, with each top bit clear, so a size can
// never look like a frame sync. 300 becomes 0, 0, 2, 44, since 2 x 128 + 44 = 300. Bits from 28
// upward are dropped.
Bytes syncsafe(uint32_t value) {
    return {static_cast<uint8_t>((value >> 21) & 0x7F), static_cast<uint8_t>((value >> 14) & 0x7F),
            static_cast<uint8_t>((value >> 7) & 0x7F), static_cast<uint8_t>(value & 0x7F)};
}

// A declared size of 0 means that the header states the real payload length. Another value goes
// into the size field alone, so the tag can claim more than it holds.
Bytes id3v2(uint32_t payload, bool footer, uint32_t declared = 0) {
    const uint32_t size = declared ? declared : payload;
    Bytes header = concat({{'I', 'D', '3', 4, 0, static_cast<uint8_t>(footer ? 0x10 : 0)}, syncsafe(size)});
    Bytes tag = concat({header, fake_audio(payload)});
    // The footer repeats the header with its letters reversed and the same size. That size counts
    // neither of the two 10-byte blocks, so a 300-byte payload with a footer takes 320 bytes in
    // the file.
    if (footer) tag = concat({tag, {'3', 'D', 'I', 4, 0, 0x10}, syncsafe(size)});
    return tag;
}

// 3 + 125 bytes make 128, the fixed length of an ID3v1 tag.
Bytes id3v1() { return concat({{'T', 'A', 'G'}, fake_audio(125)}); }

Bytes little32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}

// Builds the items, a 32-byte footer behind them and, on request, a 32-byte header in front. The
// size field counts the items and the footer but not the header: ape(200, true) states 232 and
// takes 264 bytes.
Bytes ape(uint32_t items_bytes, bool with_header, uint32_t version = 2000) {
    auto block = [&](uint32_t flags) {
        return concat({{'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'},
                       little32(version),
                       little32(items_bytes + 32),
                       little32(1),
                       little32(flags),
                       Bytes(8, 0)});
    };
    // The top flag bit says that the tag has a header and stands in both blocks. 0x20000000 marks
    // a block as the header itself, so only the front block gets it.
    const uint32_t has_header = with_header ? 0x80000000u : 0;
    Bytes tag = concat({fake_audio(items_bytes), block(has_header)});
    if (with_header) tag = concat({block(has_header | 0x20000000u), tag});
    return tag;
}

// Everything a read slot delivers, in reads of up to 32768 bytes.
Bytes delivered_bytes(ZauSource* source) {
    auto window = std::make_unique<InputWindow>();
    Bytes buffer(ZAUSOURCE_DEFAULT_CHUNK);
    // The source writes through data_start into this buffer, so the buffer has to stay in place
    // for the whole loop.
    window->data_start = buffer.data();
    Bytes all;
    AudioSource* audio = zausource_audio(source);
    for (;;) {
        // The count goes in as the room available and comes back as the bytes delivered, so it is
        // set afresh for each read. A short read must not shrink the next one.
        int32_t count = ZAUSOURCE_DEFAULT_CHUNK;
        audio->read(audio, 0, window.get(), &count);
        // Zero and negative counts both stop the loop. A read error therefore shows up as missing
        // bytes in the caller's comparison.
        if (count <= 0) return all;
        all.insert(all.end(), buffer.begin(), buffer.begin() + count);
    }
}

// Opens with zausource_file_open and not with zausource_open, so content without frames is not
// refused at this point.
struct FileStream : SourceStream {
    explicit FileStream(const std::string& path)
        : SourceStream([&](ZauSourceError* error) { return zausource_file_open(path.c_str(), error); }) {}
};

// Collects samples up to the first nonzero result, whether that is the end or an error. If opening
// fails, the failure is recorded and the result is empty, so callers have to check that a
// reference decode holds samples.
std::vector<int16_t> decode_file(const std::string& path) {
    FileStream f(path);
    EXPECT_NE(f.source(), nullptr) << f.error.message;
    std::vector<int16_t> pcm;
    if (!f.stream()) return pcm;
    AudioFrame* frame = nullptr;
    // sample_count is per channel and pcm is interleaved, so a stereo frame of 1152 samples adds
    // 2304 values.
    while (zauGetNextAudioFrame(f.stream(), &frame) == 0)
        pcm.insert(pcm.end(), frame->pcm, frame->pcm + frame->sample_count * frame->nch);
    return pcm;
}

// Reads the position's eight bytes as a little-endian number, starting with the highest. Byte
// offset 6000 is 0x1770, stored as 0x70, 0x17 and six zeros.
int64_t offset_of(const RatePosition& position) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | position.bytes[i];
    return static_cast<int64_t>(value);
}

// The first header byte of each complete frame, found by hopping over frame lengths.
std::vector<int64_t> frame_offsets(const Bytes& bytes) {
    std::vector<int64_t> offsets;
    for (const FrameSpan& span : frame_spans(bytes)) offsets.push_back(static_cast<int64_t>(span.offset));
    return offsets;
}

// Index of the frame that holds the offset.
int64_t frame_holding(const std::vector<int64_t>& offsets, int64_t offset) {
    // upper_bound finds the first frame that starts after the offset, and the one before it holds
    // the offset. With frames at 0, 313 and 627, offset 313 gives 1 and 312 gives 0. An offset
    // before the first frame gives -1, and one past the last start gives the last frame.
    return std::upper_bound(offsets.begin(), offsets.end(), offset) - offsets.begin() - 1;
}

// --- tags -------------------------------------------------------------------------------------

struct TagCase {
    // Used in the trace and in the scratch file's name, so it has to be unique and valid as part
    // of a file name.
    const char* name;
    Bytes before;
    Bytes after;
};

// Covers tags in front, behind, stacked and on both sides. Where ID3v1 follows APE, the APE footer
// is no longer at the end of the file and shows only once the last 128 bytes are set aside. The
// appended ID3v2 tag has a footer, the only mark of it that can be found from the end.
std::vector<TagCase> tag_cases() {
    return {
        {"id3v2", id3v2(300, false), {}},
        {"id3v2_with_footer", id3v2(300, true), {}},
        {"two_id3v2", concat({id3v2(100, false), id3v2(50, false)}), {}},
        {"id3v1", {}, id3v1()},
        {"ape_with_header", {}, ape(200, true)},
        {"apev1", {}, ape(120, false, 1000)},
        {"ape_then_id3v1", {}, concat({ape(200, true), id3v1()})},
        {"id3v2_ape_id3v1", id3v2(400, false), concat({ape(160, true), id3v1()})},
        {"appended_id3v2", {}, id3v2(90, true)},
    };
}

// Checks each tagged copy in two ways: the raw bytes must equal the untagged file, and the decoded
// samples must equal its samples. The byte check catches a wrong cut that a decoder could hide by
// resynchronizing.
TEST(FileSourceTags, DeliversTheAudioAndDecodesToTheSamplesOfTheUntaggedFile) {
    ScratchDir dir;
    for (const char* name : {"tone.mp2", "vbr.mp3"}) {
        const Bytes plain = read_file(source_fixture(name));
        ASSERT_FALSE(plain.empty());
        const std::vector<int16_t> expected = decode_file(dir.file(std::string("plain_") + name, plain));
        // Without this, two decodes that both give nothing would compare as equal.
        ASSERT_GT(expected.size(), 0u);
        for (const TagCase& c : tag_cases()) {
            SCOPED_TRACE(std::string(name) + " " + c.name);
            const std::string path = dir.file(std::string(c.name) + "_" + name, concat({c.before, plain, c.after}));
            ZauSource* source = zausource_file_open(path.c_str(), nullptr);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(delivered_bytes(source), plain);
            zausource_close(source);
            EXPECT_EQ(decode_file(path), expected);
        }
    }
}

// The header claims 2^26 bytes, about 67 million, with 20 behind it. Its end would lie past the
// end of the file, so the claim is not believed and delivery starts at byte 0, tag included.
TEST(FileSourceTags, ATagLongerThanTheFileIsTakenForAudio) {
    const Bytes plain = read_file(source_fixture("tone.mp2"));
    ScratchDir dir;
    const Bytes bytes = concat({id3v2(20, false, 1u << 26), plain});
    ZauSource* source = zausource_file_open(dir.file("claims.mp2", bytes).c_str(), nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(delivered_bytes(source), bytes);
    zausource_close(source);
}

// --- opening ----------------------------------------------------------------------------------

TEST(FileSourceOpen, NamesWhyAFileCannotBeRead) {
    ScratchDir dir;
    struct Case {
        std::string path;
        int32_t code;
        const char* message;
    };
    // The scratch directory itself serves as the directory case, and missing.mp3 is never created.
    const Case cases[] = {
        {dir.path() + "/missing.mp3", ZAUSOURCE_ERR_OPEN, "cannot open: No such file or directory"},
        {dir.path(), ZAUSOURCE_ERR_NOT_A_FILE, "is a directory"},
#ifndef _WIN32  // a device file; Windows has no path that its file system reports as one
        {"/dev/null", ZAUSOURCE_ERR_NOT_A_FILE, "not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZauSourceError error{};
        EXPECT_EQ(zausource_file_open(c.path.c_str(), &error), nullptr);
        EXPECT_EQ(error.code, c.code);
        EXPECT_STREQ(error.message, c.message);
        // Cleared so that the second opener has to set the code itself and cannot pass on what the
        // first one left.
        error = ZauSourceError{};
        EXPECT_EQ(zausource_open(c.path.c_str(), &error), nullptr);
        EXPECT_EQ(error.code, c.code);
    }
    ZauSourceError error{};
    // A null path is reported as a failure to open, with a code like the others.
    EXPECT_EQ(zausource_file_open(nullptr, &error), nullptr);
    EXPECT_EQ(error.code, ZAUSOURCE_ERR_OPEN);
}

TEST(FileSourceOpen, AutomaticOpeningRefusesDataWithoutFrames) {
    ScratchDir dir;
    // More than two reads of 32768 bytes, so the noise does not fit into a single read.
    Bytes noise(70000);
    uint32_t state = 12345;
    for (uint8_t& b : noise) {
        // A fixed start value gives the same noise on each run. The top byte is taken because the
        // low bits of such a generator repeat after short cycles, the lowest byte after at most
        // 256 steps.
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    struct Case {
        std::string path;
        int32_t code;
        const char* message;
    };
    // tags_only.mp3 holds MPEG header patterns inside its tags and must still count as empty, not
    // as a file without a stream. That holds only if the tags are cut off before frames are looked
    // for.
    const Case cases[] = {
        {dir.file("empty.mp3", Bytes{}), ZAUSOURCE_ERR_EMPTY, "empty file"},
        {dir.file("tags_only.mp3", concat({id3v2(64, false), id3v1()})), ZAUSOURCE_ERR_EMPTY, "no audio data beside the tags"},
        {dir.file("noise.mp3", noise), ZAUSOURCE_ERR_NO_AUDIO, "no MPEG audio stream found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZauSourceError error{};
        EXPECT_EQ(zausource_open(c.path.c_str(), &error), nullptr);
        EXPECT_EQ(error.code, c.code);
        EXPECT_STREQ(error.message, c.message);
        // The plain file source takes any file; its stream ends at once or after stray frames.
        ZauSource* source = zausource_file_open(c.path.c_str(), &error);
        ASSERT_NE(source, nullptr);
        zausource_close(source);
    }
    // The counterpart to the refusals: a real stream must pass the same opener, or one that
    // refuses everything would satisfy the cases above.
    ZauSource* found = zausource_open(source_fixture("tone.mp2").c_str(), nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(zausource_format_name(found), "MPEG audio");
    zausource_close(found);
}

// Separates what the decoder reports from what the source remembers. The stream ends with the
// ordinary end code, and only zausource_last_error tells that a failed read was the cause.
TEST(FileSourceOpen, AReadFailureEndsTheStreamAndIsReported) {
    const Bytes tone = read_file(source_fixture("tone.mp2"));
    ScratchDir dir;
    // Longer than one read, so that reading goes on after the first frame.
    const std::string path = dir.file("shrinks.mp2", concat({tone, tone, tone, tone, tone}));
    FileStream f(path);
    ASSERT_EQ(f.create_result(), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(f.stream(), &frame), 0);
    // Shrinks the file while the source has it open, so the bytes it has yet to read are gone.
    fs::resize_file(path, 1000);
    int32_t r = 0;
    // Frames already buffered can still decode, so the end may come some calls later. The limit of
    // 200 keeps the loop finite, and a result still at 0 then fails the next check.
    for (int i = 0; i < 200 && r == 0; ++i) r = zauGetNextAudioFrame(f.stream(), &frame);
    EXPECT_EQ(r, ZAU_ERR_END_OF_DATA);
    ZauSourceError error{};
    EXPECT_EQ(zausource_last_error(f.source(), &error), ZAUSOURCE_ERR_READ);
    // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
    // system's own wording open.
    EXPECT_EQ(std::string(error.message).rfind("read error: ", 0), 0u) << error.message;
}

// --- frame walk and info frame -----------------------------------------------------------------

TEST(FileSourceScan, CountsTheFramesAndSeesACutLastFrame) {
    const Bytes plain = read_file(source_fixture("tone.mp2"));
    const std::vector<int64_t> offsets = frame_offsets(plain);
    // offsets[10] is used below, so there must be at least eleven frames.
    ASSERT_GT(offsets.size(), 10u);
    ScratchDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        int64_t frames;
        int32_t truncated;
    };
    // offsets[10] is where the eleventh frame starts, so both cuts leave ten whole frames and a
    // rest. Even two bytes, half a header, count as a cut frame. The 0x55 and 0x00 filler holds no
    // 0xFF and so no frame sync: behind the last frame it is not a cut, and in the middle the walk
    // has to find the next frame again without losing one.
    const Case cases[] = {
        {"whole", plain, static_cast<int64_t>(offsets.size()), 0},
        {"cut_inside_a_frame", Bytes(plain.begin(), plain.begin() + offsets[10] + 100), 10, 1},
        {"cut_inside_a_header", Bytes(plain.begin(), plain.begin() + offsets[10] + 2), 10, 1},
        {"junk_after_the_last_frame", concat({plain, Bytes(300, 0x55)}), static_cast<int64_t>(offsets.size()), 0},
        {"junk_in_the_middle",
         concat(
             {Bytes(plain.begin(), plain.begin() + offsets[5]), Bytes(77, 0x00), Bytes(plain.begin() + offsets[5], plain.end())}),
         static_cast<int64_t>(offsets.size()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZauSource* source = zausource_file_open(dir.file(std::string(c.name) + ".mp2", c.bytes).c_str(), nullptr);
        ASSERT_NE(source, nullptr);
        ZauSourceFrameScan scan{};
        ASSERT_EQ(zausource_scan_frames(source, &scan), 0);
        EXPECT_EQ(scan.frames, c.frames);
        EXPECT_EQ(scan.truncated, c.truncated);
        EXPECT_EQ(scan.samples_per_frame, 1152);
        EXPECT_EQ(scan.sampling_rate, 44100);
        zausource_close(source);
    }
}

TEST(FileSourceInfoFrame, ReportsLameDelayAndPadding) {
    ZauSource* source = zausource_file_open(source_fixture("vbr.mp3").c_str(), nullptr);
    ASSERT_NE(source, nullptr);
    ZauSourceEncoderInfo info{};
    ASSERT_EQ(zausource_encoder_info(source, &info), 0);
    EXPECT_EQ(info.info_frame, 1);
    EXPECT_STREQ(info.encoder, "LAME3.100");
    EXPECT_EQ(info.encoder_delay, 576);
    EXPECT_EQ(info.samples_per_frame, 1152);
    EXPECT_EQ(info.sampling_rate, 44100);
    // 2 s of audio: frames x 1152 = delay + 88200 + padding.
    EXPECT_EQ(static_cast<int64_t>(info.frames) * 1152, 576 + 88200 + info.encoder_padding);
    ZauSourceFrameScan scan{};
    ASSERT_EQ(zausource_scan_frames(source, &scan), 0);
    // The walk also counts the info frame, while the encoder's own count leaves it out, hence the
    // difference of one.
    EXPECT_EQ(scan.frames, info.frames + 1);
    zausource_close(source);

    source = zausource_file_open(source_fixture("tone.mp2").c_str(), nullptr);
    // info still holds the values of the MP3 file, so the 0 and -1 below show that the call
    // overwrites them. A delay of -1 means that none is known, which 0 could not say.
    ASSERT_EQ(zausource_encoder_info(source, &info), 0);
    EXPECT_EQ(info.info_frame, 0);
    EXPECT_EQ(info.encoder_delay, -1);
    ZauSourceStreamInfo stream{};
    ASSERT_EQ(zausource_stream_count(source), 1);
    ASSERT_EQ(zausource_stream_info(source, 0, &stream), 0);
    EXPECT_EQ(stream.stream_id, 0x1C0);
    EXPECT_EQ(stream.type, ZAU_STREAM_TYPE_AUDIO);
    EXPECT_STREQ(stream.codec, "mp2");
    EXPECT_EQ(stream.channels, 2);
    EXPECT_EQ(stream.bit_rate, 96000);
    // With one stream, index 1 is the first one out of range.
    EXPECT_EQ(zausource_stream_info(source, 1, &stream), ZAU_ERR_INVALID_ARGUMENT);
    zausource_close(source);
}

// --- time positions ---------------------------------------------------------------------------

// After a move to a time, where the source stands (the next byte) and the time of the first
// frame delivered from there.
struct Landing {
    int64_t offset;
    double frame_time;
};

// The position is read between the move and the decode, because decoding takes in further bytes
// and moves the source on. The helper returns a value, so it can use only the EXPECT checks, which
// let it run on after a failure.
Landing move_and_decode(const FileStream& f, double seconds) {
    // Starts at -1 so that a failed step cannot pass for a landing at byte 0 or time 0.0.
    Landing landing{-1, -1.0};
    EXPECT_EQ(zauSetTimeAudioPosition(f.stream(), seconds), 0);
    RatePosition position{};
    EXPECT_EQ(zauGetRateAudioPosition(f.stream(), &position), 0);
    landing.offset = offset_of(position);
    AudioFrame* frame = nullptr;
    EXPECT_EQ(zauGetNextAudioFrame(f.stream(), &frame), 0);
    if (frame) landing.frame_time = frame->time;
    return landing;
}

TEST(FileSourceTime, BeforeAnyFrameTheFirstFrameBitRateGivesTheTime) {
    const Bytes bytes = read_file(source_fixture("tone.mp2"));
    const std::vector<int64_t> offsets = frame_offsets(bytes);
    FileStream f(source_fixture("tone.mp2"));
    ASSERT_EQ(f.create_result(), 0);
    const Landing landing = move_and_decode(f, 0.5);
    // 96 kbit/s: 0.5 s is byte 6000; the frame's time is the time stored with the new position.
    EXPECT_EQ(landing.offset, 6000);
    EXPECT_DOUBLE_EQ(landing.frame_time, 0.5);
    const double frame_seconds = 1152.0 / 44100;
    // Byte 6000 lies inside a frame. At 96 kbit/s a frame takes about 313.5 bytes, so frame 19
    // holds it, and that frame really starts at 19 x 1152 / 44100, about 0.496 s. The time by
    // frame count may thus differ from 0.5 by up to one frame.
    EXPECT_NEAR(static_cast<double>(frame_holding(offsets, landing.offset)) * frame_seconds, 0.5, frame_seconds);
}

TEST(FileSourceTime, TheFrameIndexMakesTimesExact) {
    const Bytes bytes = read_file(source_fixture("vbr.mp3"));
    const std::vector<int64_t> offsets = frame_offsets(bytes);
    FileStream f(source_fixture("vbr.mp3"));
    ASSERT_EQ(f.create_result(), 0);
    ZauSourceFrameScan scan{};
    // The scan has to come before the moves, because it supplies the index that they use.
    ASSERT_EQ(zausource_scan_frames(f.source(), &scan), 0);
    ASSERT_EQ(scan.frames, static_cast<int64_t>(offsets.size()));
    for (const double seconds : {0.0, 0.3, 1.0, 1.2345, 1.9}) {
        SCOPED_TRACE(seconds);
        // Rounds down to the frame that holds the time. 1.0 s is 38.28 frames, so k is 38 and the
        // expected time about 0.9927 s. The info frame counts as frame 0, so time 0.0 stands at
        // its first byte.
        const int64_t k = static_cast<int64_t>(seconds * 44100 / 1152);
        const Landing landing = move_and_decode(f, seconds);
        EXPECT_EQ(landing.offset, offsets[static_cast<size_t>(k)]);
        EXPECT_DOUBLE_EQ(landing.frame_time, static_cast<double>(k) * 1152 / 44100);
    }
    // Beyond the end: the source stands at the end, and nothing more comes.
    EXPECT_EQ(zauSetTimeAudioPosition(f.stream(), 10.0), 0);
    AudioFrame* frame = nullptr;
    EXPECT_EQ(zauGetNextAudioFrame(f.stream(), &frame), ZAU_ERR_END_OF_DATA);
    // A negative time is refused outright, while a time past the end is accepted and shows only at
    // the next frame.
    EXPECT_EQ(zauSetTimeAudioPosition(f.stream(), -1.0), ZAU_ERR_SOURCE_MOVE_REFUSED);
}

// One minute of music: a move to 20 s lands within one frame of it by the bit rate (CBR) and
// the frame index (VBR), and within the table of contents' own precision (1/256 of the bytes,
// one point per percent of the duration) without the index.
TEST(FileSourceTime, TwentySecondsIntoAMinuteOfMusic) {
    const std::string bench = bench_dir();
    ZAU_REQUIRE_DIR(bench);
    struct Case {
        const char* file;
        bool index;
        double tolerance_frames;  // without the index
    };
    // One percent of 60 s is 0.6 s, or about 23 frames of 1152 samples. One more frame is allowed
    // because the landing need not be a frame start.
    const Case cases[] = {
        {"music-44k-192k.mp2", false, 1.0},
        {"music-44k-vbr.mp3", true, 0.0},
        {"music-44k-vbr.mp3", false, 0.01 * 60 * 44100 / 1152 + 1},
        {"music-22k-64k-lsf.mp3", true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.index ? " with the frame index" : ""));
        const std::string path = bench + "/" + c.file;
        const std::vector<int64_t> offsets = frame_offsets(read_file(path));
        FileStream f(path);
        ASSERT_EQ(f.create_result(), 0);
        ZauSourceEncoderInfo info{};
        ASSERT_EQ(zausource_encoder_info(f.source(), &info), 0);
        ZauSourceFrameScan scan{};
        // The same VBR file appears with and without the scan, so both ways of finding a time are
        // tested on the same data.
        if (c.index) {
            ASSERT_EQ(zausource_scan_frames(f.source(), &scan), 0);
        }
        const Landing landing = move_and_decode(f, 20.0);
        // Taken from the stream, since the 22 kHz LSF file has 576 samples in a frame where the
        // others have 1152.
        const double frame_seconds = static_cast<double>(info.samples_per_frame) / info.sampling_rate;
        // Computed from the frames that lie before the landing, independently of the time the
        // library reports.
        const double landed = static_cast<double>(frame_holding(offsets, landing.offset)) * frame_seconds;
        if (c.index) {
            // The frame that holds 20 s, and its own time.
            EXPECT_LE(landed, 20.0);
            EXPECT_GT(landed + frame_seconds, 20.0);
            EXPECT_DOUBLE_EQ(landing.frame_time, landed);
        } else {
            EXPECT_LE(std::fabs(landed - 20.0), frame_seconds * c.tolerance_frames) << landed;
        }
    }
}

TEST(FileSourceTime, TheMemorySourceStoresNoTimeWithItsBytes) {
    const Bytes bytes = read_file(source_fixture("tone.mp2"));
    MemoryStream memory(bytes);
    ASSERT_EQ(memory.create_result(), 0);
    AudioFrame* frame = nullptr;
    // One frame is decoded before the move so that the two outcomes differ: counting on gives 1152
    // / 44100, about 0.026 s, and a stored time would give 0.5.
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    ASSERT_EQ(zauSetTimeAudioPosition(memory.stream(), 0.5), 0);
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    // The time counts on from 0.0 after the move, as for any source that stores none.
    EXPECT_DOUBLE_EQ(frame->time, 1152.0 / 44100);
}

}  // namespace
