// MPEG-2.5 headers are refused with -14, one call each: a real MPEG-2.5 stream answers -14 once
// for every frame and then -20, and a false MPEG-2.5 header in an MPEG-1 stream costs one -14,
// after which the stream's own frames follow.
#include <gtest/gtest.h>

#include <vector>

#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

constexpr RetrievalFn kRetrievals[] = {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin};

// Every result of the walk up to the first -20 (at most limit calls), and the bytes of each
// frame delivered.
struct Walk {
    std::vector<int32_t> results;
    std::vector<std::vector<uint8_t>> frames;
};

Walk walk(const std::vector<uint8_t>& bytes, RetrievalFn retrieve, int32_t limit) {
    Walk out;
    MemoryStream memory(bytes);
    EXPECT_EQ(memory.create_result(), 0);
    if (!memory.stream()) return out;
    for (int32_t i = 0; i < limit; ++i) {
        AudioFrame* frame = nullptr;
        const int32_t result = retrieve(memory.stream(), &frame);
        out.results.push_back(result);
        if (result == ZAU_ERR_END_OF_DATA) break;
        if (result != 0) continue;
        const size_t size = retrieve == zauGetNextAudioFrameBin
                                ? static_cast<size_t>(frame->sample_count)
                                : static_cast<size_t>(frame->sample_count) * frame->nch * sizeof(int16_t);
        const auto* data = reinterpret_cast<const uint8_t*>(frame->pcm);
        out.frames.emplace_back(data, data + size);
    }
    return out;
}

// The frames of an MPEG-2.5 stream, hopping from header to header by the lengths they state.
int32_t mpeg25_frames(const std::vector<uint8_t>& bytes) {
    int32_t frames = 0;
    size_t pos = 0;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF && (bytes[pos + 1] & 0xF8) == 0xE0) {
        const FrameSpec spec{0,
                             (bytes[pos + 1] >> 1) & 3,
                             bytes[pos + 1] & 1,
                             bytes[pos + 2] >> 4,
                             (bytes[pos + 2] >> 2) & 3,
                             (bytes[pos + 2] >> 1) & 1,
                             bytes[pos + 3] >> 6};
        const size_t length = static_cast<size_t>(frame_length(spec));
        if (pos + length > bytes.size()) break;
        ++frames;
        pos += length;
    }
    return frames;
}

TEST(Mpeg25Headers, RealStreamIsRefusedOnceForEveryFrameThenEnds) {
    const std::vector<uint8_t> bytes = read_file(test_data_dir() + "/sources/mpeg25.mp3");
    const int32_t frames = mpeg25_frames(bytes);
    ASSERT_GT(frames, 10);
    std::vector<int32_t> expected(static_cast<size_t>(frames), ZAU_ERR_UNSUPPORTED_STREAM);
    expected.push_back(ZAU_ERR_END_OF_DATA);
    for (RetrievalFn retrieve : kRetrievals) EXPECT_EQ(walk(bytes, retrieve, frames + 5).results, expected);
}

// The version bits of the header at offset become those of MPEG-2.5.
void make_mpeg25(std::vector<uint8_t>& bytes, size_t offset) { bytes[offset + 1] &= 0xE7; }

struct DamageCase {
    const char* what;
    const char* fixture;
    // Frames whose headers are changed: the last into MPEG-2.5, any before it into another
    // layer, so that the latch is gone when the MPEG-2.5 header comes.
    std::vector<size_t> lost;
};

TEST(Mpeg25Headers, FalseHeaderCostsOneCallAndTheFollowingFramesDecode) {
    const std::vector<DamageCase> cases = {
        {"first header", "sources/tone.mp2", {0}},
        {"after a header that unlatches", "sources/tone.mp2", {7, 8}},
        {"first header", "sample.mp2", {0}},
        {"after a header that unlatches", "sample.mp2", {20, 21}},
    };
    for (const DamageCase& c : cases) {
        const std::vector<uint8_t> clean = read_file(test_data_dir() + "/" + c.fixture);
        const std::vector<FrameSpan> spans = frame_spans(clean);
        ASSERT_GT(spans.size(), c.lost.back() + 3) << c.fixture;
        std::vector<uint8_t> damaged = clean;
        for (size_t i = 0; i + 1 < c.lost.size(); ++i) damaged[spans[c.lost[i]].offset + 1] ^= 0x06;
        make_mpeg25(damaged, spans[c.lost.back()].offset);
        const size_t gap = c.lost.front();
        for (RetrievalFn retrieve : kRetrievals) {
            const int32_t limit = static_cast<int32_t>(spans.size()) + 10;
            const Walk whole = walk(clean, retrieve, limit);
            const Walk got = walk(damaged, retrieve, limit);
            const size_t clean_frames = whole.frames.size();
            ASSERT_EQ(clean_frames, spans.size()) << c.fixture;
            std::vector<int32_t> expected(clean_frames - c.lost.size() + 2, 0);
            expected[gap] = ZAU_ERR_UNSUPPORTED_STREAM;
            expected.back() = ZAU_ERR_END_OF_DATA;
            EXPECT_EQ(got.results, expected) << c.what << " in " << c.fixture;
            ASSERT_EQ(got.frames.size(), clean_frames - c.lost.size()) << c.what << " in " << c.fixture;
            // Raw frames are the stream's own bytes. Decoded, the first frame after the gap
            // still meets the synthesis history of the frames before it; from the next one on,
            // Layer II frames being longer than that history, the samples are the clean ones.
            const size_t settle = retrieve == zauGetNextAudioFrameBin ? 0 : 1;
            for (size_t i = 0; i < got.frames.size(); ++i) {
                if (i >= gap && i < gap + settle) continue;
                const size_t clean_index = i < gap ? i : i + c.lost.size();
                EXPECT_TRUE(got.frames[i] == whole.frames[clean_index])
                    << c.what << " in " << c.fixture << ": frame " << clean_index;
            }
        }
    }
}

}  // namespace
