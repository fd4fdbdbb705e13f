// Walking whole streams with the retrieval functions: every complete frame is accepted, the
// stream information matches the stream, and the outcome does not depend on read sizes.
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace zau_test;

namespace {

struct StreamFormat {
    const char* name;
    int32_t version;  // 0 MPEG-1, 1 MPEG-2
    int32_t layer;    // 3 Layer I, 2 Layer II, 1 Layer III
    int32_t rate;
    int32_t channels;
    int32_t bitrate;  // of the last frame
};

// Read off the streams' headers by hand.
const StreamFormat kFormats[] = {
    {"l1-fl1", 0, 3, 32000, 2, 384000},   {"l1-fl2", 0, 3, 44100, 2, 384000},
    {"l1-fl3", 0, 3, 48000, 2, 384000},   {"l1-fl4", 0, 3, 32000, 1, 256000},
    {"l1-fl5", 0, 3, 48000, 2, 448000},   {"l1-fl6", 0, 3, 44100, 2, 32000},
    {"l2-fl10", 0, 2, 32000, 2, 192000},  {"l2-fl11", 0, 2, 44100, 2, 192000},
    {"l2-fl12", 0, 2, 48000, 2, 192000},  {"l2-fl13", 0, 2, 32000, 1, 32000},
    {"l2-test32", 1, 2, 24000, 2, 32000}, {"l3-compl", 0, 1, 48000, 1, 64000},
    {"l3-he_48khz", 0, 1, 48000, 2, 128000}, {"l3-hecommon", 0, 1, 44100, 2, 128000},
    {"l3-si", 0, 1, 44100, 1, 64000},     {"l3-si_block", 0, 1, 44100, 1, 64000},
    {"l3-si_huff", 0, 1, 44100, 1, 64000}, {"l3-sin1k0db", 0, 1, 44100, 2, 128000},
    {"l3-test45", 1, 1, 24000, 2, 32000}, {"M2L3_compl24", 1, 1, 24000, 1, 64000},
    {"M2L3_bitrate_22_all", 1, 1, 22050, 2, 160000},
};

class ConformanceWalk : public ::testing::TestWithParam<StreamFormat> {};

TEST_P(ConformanceWalk, AcceptsEveryCompleteFrameAndReportsTheFormat) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const StreamFormat& format = GetParam();
    const auto bytes = read_file(dir + "/conformance/" + format.name + ".bit");
    const int32_t expected = count_complete_frames(bytes);
    ASSERT_GT(expected, 0);

    MemoryStream memory(bytes);
    ASSERT_EQ(memory.create_result(), 0);
    int32_t frames = 0;
    AudioFrame* frame = nullptr;
    int32_t result;
    while ((result = zauGetNextAudioFrame(memory.stream(), &frame)) == 0) ++frames;
    EXPECT_EQ(result, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(frames, expected);

    AudioStreamInfo2 info;
    ASSERT_EQ(zauGetAudioStreamInfo2(memory.stream(), &info), 0);
    EXPECT_EQ(info.version, format.version);
    EXPECT_EQ(info.layer, format.layer);
    EXPECT_EQ(info.sampling_rate, format.rate);
    EXPECT_EQ(info.channels, format.channels);
    EXPECT_EQ(info.bitrate, format.bitrate);
}

TEST_P(ConformanceWalk, FrameCountDoesNotDependOnReadSize) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto bytes = read_file(dir + "/conformance/" + GetParam().name + ".bit");
    const int32_t expected = count_complete_frames(bytes);
    for (int32_t chunk : {1, 7, 2048, 32768}) {
        for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit}) {
            const Decoded decoded = decode_all(bytes, chunk, retrieve);
            EXPECT_EQ(decoded.end_code, ZAU_ERR_END_OF_DATA) << "chunk " << chunk;
            EXPECT_EQ(decoded.frames, expected) << "chunk " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ConformanceWalk, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(FreeFormat, StreamYieldsNoFrame) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const Decoded decoded = decode_all(read_file(dir + "/conformance/l3-he_free.bit"));
    EXPECT_EQ(decoded.frames, 0);
    EXPECT_EQ(decoded.end_code, ZAU_ERR_END_OF_DATA);
}

TEST(Malformed, EveryStreamEndsCleanly) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir + "/malformed", ".bit");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto bytes = read_file(dir + "/malformed/" + name + ".bit");
        for (int32_t chunk : {1, 333, 32768}) {
            for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
                const Decoded decoded = decode_all(bytes, chunk, retrieve);
                EXPECT_TRUE(decoded.end_code == ZAU_ERR_END_OF_DATA || decoded.end_code == ZAU_ERR_UNSUPPORTED_STREAM)
                    << name << " ended with " << decoded.end_code;
            }
        }
    }
}

}  // namespace
