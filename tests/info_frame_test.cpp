// The encoder's info frame in its forms: LAME's Xing/Info where LAME writes it, with and without
// CRC, its extension (delay, padding, ReplayGain), and Fraunhofer's VBRI with its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/mpeg_header.h"
#include "source/xing_info.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

using Bytes = std::vector<uint8_t>;

std::string fixture(const char* name) { return test_data_dir() + "/info_frames/" + name; }

// Offsets of the frames of a clean stream, by their header lengths, and the stream's end.
std::vector<int64_t> frame_starts(const Bytes& bytes) {
    std::vector<int64_t> starts;
    zau::MpegHeader h{};
    for (int64_t at = 0; at + 4 <= static_cast<int64_t>(bytes.size()) && zau::parse_mpeg_header(&bytes[at], &h);
         at += h.frame_bytes) {
        starts.push_back(at);
    }
    return starts;
}

// A Layer III frame of the given header (all zero after it) with "Xing" or "Info" at offset,
// flags for frames and bytes, and, when lame is set, LAME's extension with the two gain fields.
Bytes info_frame(uint32_t header, const char* tag, int32_t offset, bool lame, uint16_t track_gain, uint16_t album_gain) {
    zau::MpegHeader h{};
    const uint8_t head[4] = {static_cast<uint8_t>(header >> 24), static_cast<uint8_t>(header >> 16),
                             static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
    EXPECT_TRUE(zau::parse_mpeg_header(head, &h));
    Bytes frame(static_cast<size_t>(h.frame_bytes), 0);
    std::memcpy(frame.data(), head, 4);
    uint8_t* p = frame.data() + offset;
    std::memcpy(p, tag, 4);
    p[7] = 3;      // frames and bytes
    p[11] = 100;   // 100 frames
    p[14] = 0x40;  // 16384 bytes
    if (lame) {
        uint8_t* x = p + 16;
        std::memcpy(x, "LAME3.100", 9);
        x[11] = 0x00, x[12] = 0x40, x[13] = 0x00, x[14] = 0x00;  // peak 0.5
        x[15] = static_cast<uint8_t>(track_gain >> 8), x[16] = static_cast<uint8_t>(track_gain);
        x[17] = static_cast<uint8_t>(album_gain >> 8), x[18] = static_cast<uint8_t>(album_gain);
        x[21] = 0x24, x[22] = 0x01, x[23] = 0x23;  // delay 576, padding 291
    }
    return frame;
}

TEST(InfoFrameXing, FoundWhereLameWritesItWhetherOrNotTheFramesCarryACrc) {
    struct Case {
        const char* name;
        uint32_t header;
        int32_t side_info;
    };
    const Case headers[] = {
        {"MPEG-1 stereo", 0xFFFB9064, 32},    {"MPEG-1 stereo, CRC", 0xFFFA9064, 32}, {"MPEG-1 mono", 0xFFFB90C4, 17},
        {"MPEG-1 mono, CRC", 0xFFFA90C4, 17}, {"MPEG-2 stereo", 0xFFF39064, 17},      {"MPEG-2 stereo, CRC", 0xFFF29064, 17},
        {"MPEG-2 mono, CRC", 0xFFF290C4, 9},
    };
    for (const Case& c : headers) {
        for (const char* tag : {"Xing", "Info"}) {
            SCOPED_TRACE(std::string(c.name) + " " + tag);
            const Bytes frame = info_frame(c.header, tag, 4 + c.side_info, true, 0, 0);
            zau::MpegHeader h{};
            ASSERT_TRUE(zau::parse_mpeg_header(frame.data(), &h));
            zau::XingInfo info;
            ASSERT_TRUE(zau::parse_xing_frame(frame.data(), h, &info));
            EXPECT_EQ(info.kind, std::strcmp(tag, "Xing") == 0 ? zau::InfoFrameKind::Xing : zau::InfoFrameKind::Info);
            EXPECT_EQ(info.frames, 100);
            EXPECT_EQ(info.bytes, 16384);
            EXPECT_STREQ(info.encoder, "LAME3.100");
            EXPECT_EQ(info.encoder_delay, 576);
            EXPECT_EQ(info.encoder_padding, 291);
            // Two bytes further on (after where a CRC would be) is no info frame.
            zau::XingInfo moved;
            EXPECT_FALSE(zau::parse_xing_frame(info_frame(c.header, tag, 6 + c.side_info, true, 0, 0).data(), h, &moved));
        }
    }
}

TEST(InfoFrameXing, ReadsLamesReplayGainFields) {
    struct Case {
        uint16_t track, album;
        bool has_track, has_album;
        double track_db, album_db;
        int32_t track_originator;
    };
    const Case cases[] = {
        {0x2E76, 0x0000, true, false, -11.8, 0, 3},  // radio gain set by the encoder, no album gain
        {0x2C32, 0x4C64, true, true, 5.0, 10.0, 3},  // both, positive
        {0x2432, 0x0000, true, false, 5.0, 0, 1},    // set by the artist
        {0x0232, 0x0000, false, false, 0, 0, 0},     // no name: not set
        {0x2032, 0x0000, false, false, 0, 0, 0},     // no originator: not set
        {0x4C64, 0x2C32, false, false, 0, 0, 0},     // names in the wrong fields
    };
    zau::MpegHeader h{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        const Bytes frame = info_frame(0xFFFB9064, "Info", 36, true, c.track, c.album);
        ASSERT_TRUE(zau::parse_mpeg_header(frame.data(), &h));
        zau::XingInfo info;
        ASSERT_TRUE(zau::parse_xing_frame(frame.data(), h, &info));
        EXPECT_TRUE(info.has_lame_tag);
        EXPECT_DOUBLE_EQ(info.peak, 0.5);
        EXPECT_EQ(info.track_gain.present, c.has_track);
        EXPECT_EQ(info.album_gain.present, c.has_album);
        EXPECT_NEAR(info.track_gain.gain_db, c.track_db, 1e-9);
        EXPECT_NEAR(info.album_gain.gain_db, c.album_db, 1e-9);
        EXPECT_EQ(info.track_gain.originator, c.track_originator);
    }
    const Bytes plain = info_frame(0xFFFB9064, "Xing", 36, false, 0, 0);
    zau::XingInfo info;
    ASSERT_TRUE(zau::parse_xing_frame(plain.data(), h, &info));
    EXPECT_FALSE(info.has_lame_tag);
    EXPECT_EQ(info.encoder_delay, -1);
}

// lame -p: every frame carries a CRC; the info frame is where it is without one.
TEST(InfoFrameXing, CrcProtectedLameFileHasItsGaplessLength) {
    const Bytes bytes = read_file(fixture("crc.mp3"));
    ASSERT_FALSE(bytes.empty());
    ZauSource* source = zausource_memory_open(bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    ZauSourceEncoderInfo encoder{};
    ASSERT_EQ(zausource_encoder_info(source, &encoder), 0);
    EXPECT_EQ(encoder.info_frame, 1);
    EXPECT_EQ(encoder.encoder_delay, 576);
    EXPECT_EQ(static_cast<int64_t>(encoder.frames) * 1152 - encoder.encoder_delay - encoder.encoder_padding, 66150);
    EXPECT_EQ(static_cast<size_t>(encoder.frames + 1), frame_starts(bytes).size());

    // LAME measured the peak of its decoded output, which this decoder reproduces closely.
    ZauSourceInfoFrame info{};
    ASSERT_EQ(zausource_info_frame(source, &info), 0);
    zausource_close(source);
    EXPECT_EQ(info.kind, ZAUSOURCE_INFO_XING);
    EXPECT_EQ(info.has_lame_tag, 1);
    EXPECT_EQ(info.has_track_gain, 1);
    EXPECT_EQ(info.has_album_gain, 0);
    EXPECT_LT(info.track_gain_db, 0.0);
    const Decoded decoded = decode_all(bytes);
    int32_t peak = 0;
    for (int16_t s : decoded.pcm) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    EXPECT_NEAR(info.peak, peak / 32768.0, 0.01);
}

TEST(InfoFrameVbri, GivesTheFrameCountAndTheSegmentTable) {
    const Bytes bytes = read_file(fixture("vbri.mp3"));
    ASSERT_FALSE(bytes.empty());
    const std::vector<int64_t> starts = frame_starts(bytes);
    ASSERT_GT(starts.size(), 8u);

    zau::MpegHeader h{};
    ASSERT_TRUE(zau::parse_mpeg_header(bytes.data(), &h));
    zau::XingInfo info;
    ASSERT_TRUE(zau::parse_xing_frame(bytes.data(), h, &info));
    EXPECT_EQ(info.kind, zau::InfoFrameKind::Vbri);
    EXPECT_EQ(info.frames, static_cast<int32_t>(starts.size()) - 1);
    EXPECT_EQ(info.bytes, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(info.vbri_version, 1);
    EXPECT_EQ(info.vbri_delay, 576);
    EXPECT_EQ(info.encoder_delay, -1);
    ASSERT_EQ(info.vbri_frames_per_entry, 4);
    // Each entry is the size of 4 frames, the VBRI frame being the first of the first.
    std::vector<int64_t> ends = starts;
    ends.push_back(static_cast<int64_t>(bytes.size()));
    std::vector<int64_t> expected;
    for (size_t k = 0; k < starts.size(); k += 4) expected.push_back(ends[std::min(k + 4, starts.size())] - ends[k]);
    EXPECT_EQ(info.vbri_segment_bytes, expected);

    // The table places each audio frame's time within a 256th of the stream of its frame.
    ASSERT_TRUE(info.has_toc);
    const double frame_seconds = 1152.0 / 32000;
    const double duration = info.frames * frame_seconds;
    for (int32_t f = 0; f < info.frames; f += 3) {
        const int64_t offset = zau::toc_offset_at(info, duration, f * frame_seconds + 1e-6);
        EXPECT_NEAR(static_cast<double>(offset), static_cast<double>(starts[static_cast<size_t>(f) + 1]),
                    static_cast<double>(bytes.size()) / 256 + h.frame_bytes)
            << "frame " << f;
    }

    // Through the C interface.
    ZauSource* source = zausource_memory_open(bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    ZauSourceInfoFrame c{};
    ASSERT_EQ(zausource_info_frame(source, &c), 0);
    EXPECT_EQ(c.kind, ZAUSOURCE_INFO_VBRI);
    EXPECT_EQ(c.frames, info.frames);
    EXPECT_EQ(c.toc_entries, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(c.frames_per_entry, 4);
    EXPECT_EQ(c.has_toc, 1);
    EXPECT_EQ(c.encoder_delay, -1);
    ZauSourceEncoderInfo encoder{};
    ASSERT_EQ(zausource_encoder_info(source, &encoder), 0);
    EXPECT_EQ(encoder.info_frame, 1);
    EXPECT_EQ(encoder.frames, info.frames);
    ZauSourceStreamInfo stream{};
    ASSERT_EQ(zausource_stream_info(source, 0, &stream), 0);
    EXPECT_DOUBLE_EQ(stream.duration, duration);
    zausource_close(source);
}

// Without the table, times would come from the bit rate of the VBRI frame itself (128 kbit/s,
// twice the stream's average), which places 0.3 s near 0.6 s and every time past 0.8 s at the
// end.
TEST(InfoFrameVbri, TheFileSourcePlacesTimesThroughTheTable) {
    const Bytes bytes = read_file(fixture("vbri.mp3"));
    const std::vector<int64_t> starts = frame_starts(bytes);
    ASSERT_GT(starts.size(), 40u);
    const double frame_seconds = 1152.0 / 32000;
    for (const double seconds : {0.3, 0.75, 1.0, 1.3}) {
        SCOPED_TRACE(seconds);
        SourceStream file([&](ZauSourceError* error) { return zausource_file_open(fixture("vbri.mp3").c_str(), error); });
        ASSERT_EQ(file.create_result(), 0);
        ASSERT_EQ(zauSetTimeAudioPosition(file.stream(), seconds), 0);
        RatePosition position{};
        ASSERT_EQ(zauGetRateAudioPosition(file.stream(), &position), 0);
        int64_t offset = 0;
        for (int i = 7; i >= 0; --i) offset = (offset << 8) | position.bytes[i];
        // The audio frame there (the VBRI frame is frame 0 of the stream) lies within a segment
        // of the table (4 frames, whose sizes it does not tell apart) of the time.
        const auto frame = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
        EXPECT_NEAR((static_cast<double>(frame) - 1) * frame_seconds, seconds, 4.01 * frame_seconds);
    }
}

TEST(InfoFrameVbri, ATableThatDoesNotFitInTheFrameIsNotRead) {
    Bytes bytes = read_file(fixture("vbri.mp3"));
    ASSERT_GT(bytes.size(), 64u);
    zau::MpegHeader h{};
    ASSERT_TRUE(zau::parse_mpeg_header(bytes.data(), &h));
    for (const uint16_t entries : {uint16_t{0xFFFF}, uint16_t{1000}}) {
        bytes[36 + 18] = static_cast<uint8_t>(entries >> 8);
        bytes[36 + 19] = static_cast<uint8_t>(entries);
        zau::XingInfo info;
        ASSERT_TRUE(zau::parse_xing_frame(bytes.data(), h, &info));
        EXPECT_TRUE(info.vbri_segment_bytes.empty());
        EXPECT_FALSE(info.has_toc);
        EXPECT_GT(info.frames, 0);
    }
}

}  // namespace
