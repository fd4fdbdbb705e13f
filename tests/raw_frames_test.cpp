// Raw retrieval: every complete frame of a stream is delivered as its own bytes, header
// included, so that the delivered frames put together reproduce the stream's frames.
#include <gtest/gtest.h>

#include <string>

#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// Checks that raw retrieval hands out a stream's frames unchanged. A walk opens the bytes as a
// memory stream, calls the raw retrieval until it returns a nonzero code, and keeps a copy of each
// frame together with that code. The result is compared with the spans that the frame finder of
// the test support computes from the same bytes. Recorded conformance streams supply real data,
// with and without a prefix before the first header; built streams supply numbered frames of known
// length. The last two tests look at single frames and at raw calls mixed with decoding ones.
struct RawWalk {
    std::vector<std::vector<uint8_t>> frames;
    int32_t end_code = 0;
};

// After a raw call sample_count is a number of bytes, not of samples, and pcm points at those
// bytes. A decoded frame must not be passed here, as its count has another unit.
std::vector<uint8_t> frame_contents(const AudioFrame* frame) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame->pcm);
    return std::vector<uint8_t>(bytes, bytes + frame->sample_count);
}

RawWalk walk_raw(const std::vector<uint8_t>& bytes, int32_t chunk) {
    RawWalk walk;
    MemoryStream memory(bytes, chunk);
    EXPECT_EQ(memory.create_result(), 0);
    AudioFrame* frame = nullptr;
    // The code that ends the loop stays in end_code, so an early failure can be told from the end
    // of the data.
    while ((walk.end_code = zauGetNextAudioFrameBin(memory.stream(), &frame)) == 0) {
        walk.frames.push_back(frame_contents(frame));
    }
    return walk;
}

std::vector<uint8_t> joined(const RawWalk& walk) {
    std::vector<uint8_t> all;
    for (const auto& frame : walk.frames) all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

// The walk delivered exactly the frames of spans, byte for byte, and ended with -20.
void expect_reproduces(const RawWalk& walk, const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans) {
    EXPECT_EQ(walk.end_code, ZAU_ERR_END_OF_DATA);
    // A wrong count leaves this function here, which keeps the index below within both lists; the
    // caller still runs on.
    ASSERT_EQ(walk.frames.size(), spans.size());
    // The joined bytes alone would not show a boundary shifted between two neighbouring frames.
    for (size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(walk.frames[i].size(), spans[i].length) << "frame " << i;
    EXPECT_TRUE(joined(walk) == frame_bytes(bytes, spans, 0)) << "the frames' bytes differ";
}

class RawConformance : public ::testing::TestWithParam<std::string> {
protected:
    // An empty result stands for a missing folder, which the tests turn into a skip; GTEST_SKIP
    // returns without a value and so cannot be used in this function.
    std::vector<uint8_t> load() {
        const std::string dir = vectors_dir();
        if (dir.empty()) return {};
        return read_file(dir + "/conformance/" + GetParam() + ".bit");
    }
};

TEST_P(RawConformance, FramesReproduceTheStreamWhateverTheReadSize) {
    const auto bytes = load();
    if (bytes.empty()) GTEST_SKIP() << "test data folder not found";
    const auto spans = frame_spans(bytes);
    // Without this, a stream with no spans would match an empty walk.
    ASSERT_FALSE(spans.empty());
    for (int32_t chunk : {2048, 5000, 32768}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        expect_reproduces(walk_raw(bytes, chunk), bytes, spans);
    }
}

// Junk without any 0xFF byte before the stream, or stuffing bytes of 0xFF right before its
// first header.
TEST_P(RawConformance, StreamAfterJunkReproducesFromItsFirstFrame) {
    const auto bytes = load();
    if (bytes.empty()) GTEST_SKIP() << "test data folder not found";
    const auto first = static_cast<std::ptrdiff_t>(frame_spans(bytes).front().offset);
    std::vector<uint8_t> junk(1500);
    // The remainder is at most 250 (0xFA), so no byte can begin a sync word; i = 7 gives 270 % 251
    // = 19.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
    // Each stuffing byte is followed by another 0xFF and so looks like a sync word, but the third
    // byte from there has 15 in its upper four bits, which is no valid bit rate index.
    const std::vector<uint8_t> stuffing(3, 0xFF);
    for (const auto& [prefix, at] : {std::pair{junk, std::ptrdiff_t{0}}, std::pair{stuffing, first}}) {
        std::vector<uint8_t> stream(bytes.begin(), bytes.begin() + at);
        stream.insert(stream.end(), prefix.begin(), prefix.end());
        stream.insert(stream.end(), bytes.begin() + at, bytes.end());
        const auto spans = frame_spans(stream);
        // Either prefix moves the first frame by its own length, wherever it is inserted. This
        // also makes sure that the expected spans do not begin inside the prefix.
        ASSERT_EQ(spans.front().offset, prefix.size() + static_cast<size_t>(first));
        expect_reproduces(walk_raw(stream, 32768), stream, spans);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, RawConformance, ::testing::ValuesIn(conformance_streams()),
                         [](const auto& info) { return test_name_of(info.param); });

// Frames of the given header and length, each frame's last byte its number (from 1): silent
// frames that can be told apart.
std::vector<uint8_t> numbered_frames(const std::vector<std::pair<Header, int32_t>>& kinds, int32_t count) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        // The kinds take turns: with two of them, frames 0, 2, 4 use the first and 1, 3, 5 the
        // second.
        const auto& kind = kinds[static_cast<size_t>(i) % kinds.size()];
        std::vector<uint8_t> frame = silent_frames(kind.first, kind.second, 1);
        // The number is kept in one byte, so frames are distinct up to a count of 255.
        frame.back() = static_cast<uint8_t>(i + 1);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

struct SyntheticCase {
    const char* name;
    std::vector<std::pair<Header, int32_t>> kinds;  // header and frame length, repeating
    int32_t chunk;
};

// Each length must agree with its header, for instance 144 * 128000 / 44100 = 417 for Layer III,
// one more with padding, and 72 * 64000 / 24000 = 192 for the MPEG-2 mono case.
const SyntheticCase kSyntheticCases[] = {
    {"layer2_417_and_padded_418", {{kLayer2At44100, 417}, {kLayer2At44100Padded, 418}}, 32768},
    {"layer1_with_crc", {{{0xFF, 0xFE, 0xC4, 0x00}, 384}}, 32768},
    {"layer3_mpeg1", {{{0xFF, 0xFB, 0x90, 0x00}, 417}}, 32768},
    {"layer3_lsf_mono", {{{0xFF, 0xF3, 0x84, 0xC0}, 192}}, 32768},
    // Six 384-byte frames per read: every sixth frame ends exactly at the end of a read.
    {"frames_ending_at_read_ends", {{{0xFF, 0xFF, 0xC4, 0x00}, 384}}, 6 * 384},
};

class RawSynthetic : public ::testing::TestWithParam<SyntheticCase> {};

TEST_P(RawSynthetic, EveryFrameIsDeliveredWholeTheLastIncluded) {
    const SyntheticCase& c = GetParam();
    const auto bytes = numbered_frames(c.kinds, 40);
    const auto spans = frame_spans(bytes);
    ASSERT_EQ(spans.size(), 40u);
    const RawWalk walk = walk_raw(bytes, c.chunk);
    expect_reproduces(walk, bytes, spans);
    // A failed assertion in expect_reproduces does not end this test, so back() needs its own
    // guard.
    ASSERT_FALSE(walk.frames.empty());
    EXPECT_EQ(walk.frames.back().back(), 40) << "the last frame";
}

INSTANTIATE_TEST_SUITE_P(Streams, RawSynthetic, ::testing::ValuesIn(kSyntheticCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawFrames, Layer2FrameHoldsItsHeaderBytesAndLength) {
    const auto bytes = numbered_frames({{kLayer2At44100, 417}, {kLayer2At44100Padded, 418}}, 2);
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    for (int32_t expected : {417, 418}) {
        ASSERT_EQ(zauGetNextAudioFrameBin(memory.stream(), &frame), 0);
        EXPECT_EQ(frame->sample_count, expected);
        const auto* raw = reinterpret_cast<const uint8_t*>(frame->pcm);
        EXPECT_EQ(raw[0], 0xFF);
        EXPECT_EQ(raw[1], 0xFD);
        // The padding bit is 0x02, which turns 0x80 into 0x82 and lengthens the frame by one byte.
        EXPECT_EQ(raw[2], expected == 417 ? 0x80 : 0x82);
        EXPECT_EQ(frame->nch, 2);
        EXPECT_EQ(frame->bitrate, 128000);
        EXPECT_EQ(frame->sampling_rate, 44100);
    }
}

// Each call starts after the previous frame, whichever step took it.
TEST(RawFrames, RawAndDecodedCallsAlternate) {
    const auto bytes = numbered_frames({{kLayer2At48000, 384}}, 10);
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    for (int32_t i = 0; i < 10; ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(zauGetNextAudioFrameBin(memory.stream(), &frame), 0);
            ASSERT_EQ(frame->sample_count, 384);
            // The decoding calls take the frames between, so the third call (i = 2) must find
            // number 3; a decoding call that took too much or too little would show here.
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(frame->pcm)[383], i + 1);
        } else {
            ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
        }
    }
    EXPECT_EQ(zauGetNextAudioFrameBin(memory.stream(), &frame), ZAU_ERR_END_OF_DATA);
    // At the end of the data the frame pointer is cleared, so it must not be read after a failed
    // call.
    EXPECT_EQ(frame, nullptr);
}

}  // namespace
