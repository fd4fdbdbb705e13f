// Walking whole streams with the retrieval functions: every complete frame is accepted, the
// stream information matches the stream, and the outcome does not depend on read sizes.
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace zau_test;

namespace {

// Decodes whole files to their end and compares the result with a separate scan of the same bytes.
// The scan supplies the expected frame count and format, while the retrieval functions run over a
// memory stream, whose read size some tests vary to show that it has no influence. Free-format and
// malformed files are checked for the way they end. Tests that need the vector directory go
// through a guard macro first.
class ConformanceWalk : public ::testing::TestWithParam<std::string> {};

TEST_P(ConformanceWalk, AcceptsEveryCompleteFrameAndReportsTheFormat) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto bytes = read_file(dir + "/conformance/" + GetParam() + ".bit");
    const FrameScan scan = scan_frames(bytes);
    // A scan that found nothing would make the later comparison of counts meaningless.
    ASSERT_GT(scan.frames, 0);

    MemoryStream memory(bytes);
    ASSERT_EQ(memory.create_result(), 0);
    int32_t frames = 0;
    AudioFrame* frame = nullptr;
    int32_t result;
    while ((result = zauGetNextAudioFrame(memory.stream(), &frame)) == 0) ++frames;
    EXPECT_EQ(result, ZAU_ERR_END_OF_DATA);
    // The last call that fails must also clear the pointer the earlier calls had set.
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(frames, scan.deliverable());

    AudioStreamInfo2 info;
    // Asked after the end of data, so the format has to outlive the last frame.
    ASSERT_EQ(zauGetAudioStreamInfo2(memory.stream(), &info), 0);
    EXPECT_EQ(info.version, scan.version);
    EXPECT_EQ(info.layer, scan.layer);
    EXPECT_EQ(info.sampling_rate, scan.sampling_rate);
    EXPECT_EQ(info.channels, scan.channels);
    EXPECT_EQ(info.bitrate, scan.bitrate);
}

TEST_P(ConformanceWalk, FrameCountDoesNotDependOnReadSize) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto bytes = read_file(dir + "/conformance/" + GetParam() + ".bit");
    const int32_t expected = scan_frames(bytes).deliverable();
    // Reads of 1 and 7 bytes split headers and frame data at many places, so the frame search must
    // cope with partly loaded frames.
    for (int32_t chunk : {1, 7, 2048, 32768}) {
        for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit}) {
            const Decoded decoded = decode_all(bytes, chunk, retrieve);
            EXPECT_EQ(decoded.end_code, ZAU_ERR_END_OF_DATA) << "chunk " << chunk;
            EXPECT_EQ(decoded.frames, expected) << "chunk " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ConformanceWalk, ::testing::ValuesIn(conformance_streams()),
                         [](const auto& info) { return test_name_of(info.param); });

TEST(FreeFormat, StreamYieldsNoFrame) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const Decoded decoded = decode_all(read_file(dir + "/conformance/l3-he_free.bit"));
    // Free-format frames are passed over, so the walk ends with the normal end code and no frame.
    EXPECT_EQ(decoded.frames, 0);
    EXPECT_EQ(decoded.end_code, ZAU_ERR_END_OF_DATA);
}

TEST(Malformed, EveryStreamEndsCleanly) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir + "/malformed", ".bit");
    // Without this an empty directory would let the loop pass without testing a file.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto bytes = read_file(dir + "/malformed/" + name + ".bit");
        for (int32_t chunk : {1, 333, 32768}) {
            for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
                const Decoded decoded = decode_all(bytes, chunk, retrieve);
                // Only the end code is checked, since no frame count is defined for these files.
                // The unsupported code is accepted as well, because damaged bytes can read as an
                // MPEG-2.5 header.
                EXPECT_TRUE(decoded.end_code == ZAU_ERR_END_OF_DATA || decoded.end_code == ZAU_ERR_UNSUPPORTED_STREAM)
                    << name << " ended with " << decoded.end_code;
            }
        }
    }
}

}  // namespace
