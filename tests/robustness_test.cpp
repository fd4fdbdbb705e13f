// Damaged input decodes to the end: every malformed stream, every conformance stream cut at
// every 1000th byte, and every conformance stream with bytes changed at random (fixed seeds).
// Each walk must end with -20 (or a run of -14 on an unsupported frame) within a number of
// calls bounded by the data size, and every delivered frame must be one whole frame. Run under
// ASan and UBSan, these walks show that no access strays outside a buffer on such input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

// A run of -14 ends a walk: an unsupported frame is met again by every later call.
constexpr int kUnsupportedEnd = 3;
// Bytes of the stream before a cut that each cut walk decodes: enough frames for the decoder
// state (bit reservoir, overlap, synthesis) to be that of a long decode when the data stops.
constexpr size_t kCutContext = 8192;
constexpr size_t kCutStep = 1000;

struct Variant {
    const char* name;
    RetrievalFn retrieve;
    bool raw;
};

const Variant kVariants[] = {
    {"plain", zauGetNextAudioFrame, false},
    {"edit", zauGetNextAudioFrameEdit, false},
    {"raw", zauGetNextAudioFrameBin, true},
};

// The samples of one frame: 384 (Layer I), 1152 (Layer II, MPEG-1 Layer III) or 576 (MPEG-2
// Layer III) per channel.
bool whole_frame(const AudioFrame& frame) {
    const int32_t n = frame.sample_count;
    return (frame.nch == 1 || frame.nch == 2) && (n == 384 || n == 576 || n == 1152);
}

// One frame's bytes, from its header on; frames are shorter than 2048 bytes.
bool whole_raw_frame(const AudioFrame& frame) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.pcm);
    return frame.sample_count >= 4 && frame.sample_count < 2048 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

struct WalkOutcome {
    int32_t end_code = 0;
    bool bounded = true;     // ended within the call bound
    bool frames_fit = true;  // every frame a whole frame, at the stream's own address
    int32_t frames = 0;
};

WalkOutcome walk(const std::vector<uint8_t>& bytes, int32_t chunk, const Variant& variant) {
    WalkOutcome outcome;
    MemoryStream memory(bytes, chunk);
    if (memory.create_result() != 0) {
        outcome.end_code = memory.create_result();
        return outcome;
    }
    const size_t max_calls = bytes.size() + 64;
    AudioFrame* own = nullptr;
    int unsupported = 0;
    for (size_t calls = 0;; ++calls) {
        if (calls == max_calls) {
            outcome.bounded = false;
            return outcome;
        }
        AudioFrame* frame = nullptr;
        const int32_t result = variant.retrieve(memory.stream(), &frame);
        if (result == ZAU_ERR_UNSUPPORTED_STREAM && ++unsupported < kUnsupportedEnd) continue;
        if (result != 0) {
            outcome.end_code = result;
            outcome.frames_fit = outcome.frames_fit && frame == nullptr;
            return outcome;
        }
        unsupported = 0;
        ++outcome.frames;
        if (!own) own = frame;
        outcome.frames_fit = outcome.frames_fit && frame == own && (variant.raw ? whole_raw_frame(*frame) : whole_frame(*frame));
    }
}

void expect_clean_end(const WalkOutcome& outcome, const std::string& what) {
    EXPECT_TRUE(outcome.bounded) << what << ": no end within the call bound";
    EXPECT_TRUE(outcome.end_code == ZAU_ERR_END_OF_DATA || outcome.end_code == ZAU_ERR_UNSUPPORTED_STREAM)
        << what << ": ended with " << outcome.end_code;
    EXPECT_TRUE(outcome.frames_fit) << what << ": a frame that is not one whole frame";
}

TEST(Robustness, MalformedStreamsDecodeToTheEnd) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto files = list_files(dir + "/malformed", ".bit");
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        const auto bytes = read_file(dir + "/malformed/" + name + ".bit");
        for (int32_t chunk : {0, 1, 413}) {
            for (const Variant& variant : kVariants) {
                expect_clean_end(walk(bytes, chunk, variant), name + " " + variant.name + " chunk " + std::to_string(chunk));
            }
        }
    }
}

class DamagedConformance : public ::testing::TestWithParam<std::string> {
protected:
    std::vector<uint8_t> stream_bytes() {
        const std::string dir = vectors_dir();
        if (dir.empty()) return {};
        return read_file(dir + "/conformance/" + GetParam() + ".bit");
    }
};

// Each cut ends the data at a multiple of 1000 bytes; the walk starts up to kCutContext bytes
// earlier. The retrieval variant and the read size change from cut to cut.
TEST_P(DamagedConformance, CutAtEveryThousandthByte) {
    ZAU_REQUIRE_DIR(vectors_dir());
    const auto bytes = stream_bytes();
    ASSERT_FALSE(bytes.empty());
    const int32_t chunks[] = {0, 1000, 7};
    size_t index = 0;
    for (size_t cut = kCutStep; cut < bytes.size(); cut += kCutStep, ++index) {
        const size_t begin = cut > kCutContext ? cut - kCutContext : 0;
        const std::vector<uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const Variant& variant = kVariants[index % 3];
        const int32_t chunk = chunks[(index / 3) % 3];
        expect_clean_end(walk(piece, chunk, variant),
                         std::string(variant.name) + " cut at " + std::to_string(cut) + " chunk " + std::to_string(chunk));
    }
}

// Light damage (about one byte in 400 changed) keeps most frames decodable and reaches deep
// into the layer decoders; heavy damage (one in 25) exercises the frame finder and the
// side-information limits.
TEST_P(DamagedConformance, BytesChangedAtRandom) {
    ZAU_REQUIRE_DIR(vectors_dir());
    const auto bytes = stream_bytes();
    ASSERT_FALSE(bytes.empty());
    // The same changes on every build: the seed comes from the stream's name, and positions
    // and values straight from the generator's output.
    uint32_t seed = 2166136261u;
    for (char c : GetParam()) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    std::mt19937 random(seed);
    for (uint32_t one_in : {400u, 25u}) {
        for (const Variant& variant : kVariants) {
            std::vector<uint8_t> damaged = bytes;
            for (size_t n = std::max<size_t>(1, damaged.size() / one_in); n > 0; --n) {
                const size_t position = random() % damaged.size();
                damaged[position] ^= static_cast<uint8_t>(1 + random() % 255);
            }
            expect_clean_end(walk(damaged, 0, variant), std::string(variant.name) + " one byte in " + std::to_string(one_in));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, DamagedConformance, ::testing::ValuesIn(conformance_streams(true)),
                         [](const auto& info) { return test_name_of(info.param); });

}  // namespace
