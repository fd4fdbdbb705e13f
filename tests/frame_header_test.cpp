// The header module's tables and lengths against values of the standard, so that the test
// builders that share the module still rest on known figures.
#include <gtest/gtest.h>

#include "decoder/frame_header.h"

namespace {

using namespace zau;

// Checks the functions that turn MPEG audio header codes into bit rates, sampling rates, lengths
// and channel data against literal figures, without using a stream. Each table of cases is worked
// through the function under test, and codes that have no value, including those outside the
// tables, must give 0. The last test unpacks whole header words into fields, packs them again and
// looks at single fields of a known word.
TEST(FrameHeader, BitRatesOfEveryRow) {
    struct Case {
        int32_t version_id, layer, bitrate_index, bitrate;
    };
    const Case cases[] = {
        {kMpeg1, kLayerI, 1, 32000},
        {kMpeg1, kLayerI, 9, 288000},
        {kMpeg1, kLayerI, 14, 448000},
        {kMpeg1, kLayerII, 1, 32000},
        {kMpeg1, kLayerII, 9, 160000},
        {kMpeg1, kLayerII, 14, 384000},
        {kMpeg1, kLayerIII, 1, 32000},
        {kMpeg1, kLayerIII, 9, 128000},
        {kMpeg1, kLayerIII, 14, 320000},
        {kMpeg2, kLayerI, 1, 32000},
        {kMpeg2, kLayerI, 9, 144000},
        {kMpeg2, kLayerI, 14, 256000},
        {kMpeg2, kLayerII, 1, 8000},
        {kMpeg2, kLayerII, 9, 80000},
        {kMpeg2, kLayerIII, 14, 160000},
        {kMpeg25, kLayerIII, 1, 8000},
        {kMpeg25, kLayerI, 14, 256000},
        // Free format, the forbidden index, the reserved layer and version, codes out of range.
        {kMpeg1, kLayerII, 0, 0},
        {kMpeg1, kLayerII, 15, 0},
        {kMpeg1, kLayerReserved, 5, 0},
        {kVersionReserved, kLayerII, 5, 0},
        {4, kLayerII, 5, 0},
        {kMpeg1, 4, 5, 0},
        {kMpeg1, kLayerII, 16, 0},
        {-1, kLayerII, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(header_bitrate(c.version_id, c.layer, c.bitrate_index), c.bitrate)
            << "version " << c.version_id << " layer " << c.layer << " index " << c.bitrate_index;
    }
}

TEST(FrameHeader, SamplingRates) {
    EXPECT_EQ(header_sampling_rate(kMpeg1, 0), 44100);
    EXPECT_EQ(header_sampling_rate(kMpeg1, 2), 32000);
    EXPECT_EQ(header_sampling_rate(kMpeg2, 1), 24000);
    EXPECT_EQ(header_sampling_rate(kMpeg25, 2), 8000);
    // Index 3 is reserved and gives 0, as do the reserved version and a version code of 4, which
    // would lie outside a table of four.
    EXPECT_EQ(header_sampling_rate(kMpeg1, 3), 0);
    EXPECT_EQ(header_sampling_rate(kVersionReserved, 0), 0);
    EXPECT_EQ(header_sampling_rate(4, 0), 0);
}

TEST(FrameHeader, FrameAndSideInformationLengths) {
    struct Case {
        int32_t layer;
        bool mpeg1;
        int32_t bitrate, rate, padding, channels;
        int32_t frame_length, side_info_length, samples;
    };
    const Case cases[] = {
        {kLayerI, true, 448000, 32000, 1, 2, 676, 0, 384},     {kLayerII, true, 128000, 44100, 0, 2, 417, 0, 1152},
        {kLayerII, false, 64000, 16000, 1, 1, 577, 0, 1152},   {kLayerIII, true, 128000, 44100, 1, 2, 418, 32, 1152},
        {kLayerIII, true, 32000, 48000, 0, 1, 96, 17, 1152},   {kLayerIII, false, 8000, 22050, 0, 1, 26, 9, 576},
        {kLayerIII, false, 160000, 24000, 1, 2, 481, 17, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " " << c.bitrate << " bit/s " << c.rate << " Hz");
        EXPECT_EQ(header_frame_length(c.layer, c.mpeg1, c.bitrate, c.rate, c.padding), c.frame_length);
        // Only Layer III has side information, so the other layers must report 0.
        EXPECT_EQ(header_side_info_length(c.layer, c.mpeg1, c.channels), c.side_info_length);
        EXPECT_EQ(samples_per_frame(c.layer, c.mpeg1), c.samples);
    }
}

TEST(FrameHeader, WordRoundTripsThroughTheFields) {
    // The words differ in version, so packing has to keep both version bits: 0xFFF3A8C4 carries
    // version code 2 and 0xFFE36A1F code 0, though the id bit is 0 in both.
    for (uint32_t h : {0xFFFB9064u, 0xFFF3A8C4u, 0xFFFD8000u, 0xFFE36A1Fu}) {
        FrameHeader header{};
        store_header_word(h, header);
        EXPECT_EQ(header_word(header), h) << std::hex << h;
        EXPECT_EQ(header.id, (h >> 19) & 1);
        EXPECT_EQ(header.version_id, static_cast<int32_t>((h >> 19) & 3));
    }
    FrameHeader header{};
    store_header_word(0xFFFB90C4u, header);  // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, single channel
    EXPECT_TRUE(is_mpeg1(header));
    EXPECT_EQ(header.layer, kLayerIII);
    EXPECT_EQ(header.bitrate_index, 9);
    EXPECT_EQ(header.mode, kSingleChannel);
    EXPECT_EQ(channels_of_mode(header.mode), 1);
    // In joint stereo the bound is (extension + 1) * 4, here 12. Plain stereo gives 32, so all
    // subbands are coded separately, and a single channel gives 0.
    EXPECT_EQ(bound_of_mode(kJointStereo, 2), 12);
    EXPECT_EQ(bound_of_mode(kStereo, 0), 32);
    EXPECT_EQ(bound_of_mode(kSingleChannel, 0), 0);
}

}  // namespace
