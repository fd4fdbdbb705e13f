// The frame finder on synthetic streams: stuffing before the first frame, free-format frames,
// the header latch, frame lengths and main-data offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "api/audio_stream.h"
#include "support/frame_builder.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

int32_t count_frames(const std::vector<uint8_t>& bytes, std::vector<int32_t>* lengths = nullptr) {
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    int32_t frames = 0;
    while (zauGetNextAudioFrame(memory.stream(), &frame) == 0) {
        ++frames;
        if (lengths) lengths->push_back(memory.stream()->sync.header.frame_length);
    }
    return frames;
}

TEST(FrameFinder, StuffingBeforeTheFirstFrameIsPassedOver) {
    std::vector<uint8_t> bytes(37, 0xFF);
    append_frames(bytes, FrameSpec{}, 3);
    EXPECT_EQ(count_frames(bytes), 3);
}

TEST(FrameFinder, FreeFormatFrameIsSkippedAndTheLatchKept) {
    FrameSpec normal;
    FrameSpec free_format = normal;
    free_format.bitrate_index = 0;
    std::vector<uint8_t> bytes;
    append_frames(bytes, normal, 1);
    const uint32_t h = header_word(free_format);
    for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(h >> shift));
    // A false sync of another layer inside the free-format frame's data must not unlatch.
    const uint8_t false_sync[] = {0x00, 0xFF, 0xFF, 0xC2, 0x31, 0x00, 0xFF, 0xFF, 0xC1, 0x9F};
    bytes.insert(bytes.end(), std::begin(false_sync), std::end(false_sync));
    bytes.resize(bytes.size() + 300, 0);
    append_frames(bytes, normal, 2);
    std::vector<int32_t> lengths;
    EXPECT_EQ(count_frames(bytes, &lengths), 3);
    for (int32_t length : lengths) EXPECT_EQ(length, 384);
}

TEST(FrameFinder, MismatchUnlatchesAndTheNextCandidateBecomesTheLatch) {
    FrameSpec mpeg1;
    FrameSpec lsf;
    lsf.version_id = 2;
    lsf.sampling_frequency = 0;
    std::vector<uint8_t> bytes;
    append_frames(bytes, mpeg1, 2);
    append_frames(bytes, lsf, 3);
    std::vector<int32_t> lengths;
    // The first LSF header unlatches; the scan resumes inside its data (all zeros), so the
    // second LSF header becomes the new latch and is accepted with the third.
    EXPECT_EQ(count_frames(bytes, &lengths), 4);
    EXPECT_EQ(lengths.back(), frame_length(lsf));
}

TEST(FrameFinder, FrameLengthsAndMainDataOffsets) {
    struct Case {
        FrameSpec spec;
        int32_t length;
        int32_t data_offset;
    };
    FrameSpec layer1_padded{3, 3, 1, 14, 2, 1, 0};   // 448 kbit/s at 32 kHz with padding
    FrameSpec layer3_crc{3, 1, 0, 9, 0, 0, 0};       // stereo, CRC, 128 kbit/s at 44.1 kHz
    FrameSpec layer3_lsf_mono{2, 1, 1, 8, 0, 0, 3};  // 64 kbit/s at 22.05 kHz
    FrameSpec layer2_crc{3, 2, 0, 8, 0, 0, 0};
    const Case cases[] = {{layer1_padded, 676, 4}, {layer3_crc, 417, 38}, {layer3_lsf_mono, 208, 13}, {layer2_crc, 417, 6}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        append_frames(bytes, c.spec, 2);
        MemoryStream memory(bytes);
        AudioFrame* frame = nullptr;
        ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
        EXPECT_EQ(memory.stream()->sync.header.frame_length, c.length);
        EXPECT_EQ(memory.stream()->window->history->data_offset[0], c.data_offset);
        EXPECT_EQ(memory.stream()->window->history->header_pos[0], 0);
        ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
        EXPECT_EQ(memory.stream()->window->history->header_pos[0], c.length);
        EXPECT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), ZAU_ERR_END_OF_DATA);
        EXPECT_EQ(memory.stream()->sync.header.frames_decoded, 2);
    }
}

TEST(FrameFinder, FalseFreeFormatHeaderInFrameDataDoesNotFreezeTheLatch) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    // Byte 13992 of l3-he_48khz lies inside a frame whose data hold the bytes FF FA 00 00 at
    // 14006: a free-format header of another sampling rate. After the move the finder must
    // resynchronise at once and deliver the frames that follow.
    const auto bytes = read_file(dir + "/conformance/l3-he_48khz.bit");
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    RatePosition position{};
    const int64_t offset = 13992;
    std::memcpy(position.bytes, &offset, sizeof offset);
    ASSERT_EQ(zauSetRateAudioPosition(memory.stream(), position), 0);
    int32_t frames = 0;
    while (zauGetNextAudioFrame(memory.stream(), &frame) == 0) ++frames;
    int32_t frames_after_offset = 0;
    for (const FrameSpan& span : frame_spans(bytes)) frames_after_offset += span.offset > size_t(offset) ? 1 : 0;
    ASSERT_GT(frames_after_offset, 50);
    EXPECT_GE(frames, frames_after_offset - 2);
}

}  // namespace
