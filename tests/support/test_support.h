// Shared helpers of the test suites: where the test data lives, reading files, decoding a
// whole stream through the memory source, and comparing PCM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/pcm_difference.h"
#include "zauam6.h"
#include "zausource.h"

namespace zau_test {

// The shared vectors folder (environment ZAU_VECTORS, else ../shared/vectors beside the
// checkout); empty when it does not exist.
std::string vectors_dir();
// The benchmark corpus folder (environment ZAU_BENCH, else ../shared/bench); empty if absent.
std::string bench_dir();
// The project's own fixtures, tests/data.
std::string test_data_dir();
// A fixture of the sources' tests, in tests/data/sources.
std::string source_fixture(const std::string& name);

// The conformance streams of the shared vectors, by name without ".bit"; with_free_format adds
// l3-he_free, whose free-format frames this library refuses.
std::vector<std::string> conformance_streams(bool with_free_format = false);
// A test name made of a stream name: every character but letters and digits becomes '_'.
std::string test_name_of(std::string name);

std::vector<uint8_t> read_file(const std::string& path);
std::vector<std::string> list_files(const std::string& dir, const std::string& suffix);

#define ZAU_REQUIRE_DIR(dir)                                             \
    do {                                                                 \
        if ((dir).empty()) GTEST_SKIP() << "test data folder not found"; \
    } while (0)

using RetrievalFn = int32_t(ZAU_CALL*)(AudioStream*, AudioFrame**);

// A stream over the source that open (called with the error record) returns; owns and closes
// both. create_result() is -1 when the source could not be opened.
class SourceStream {
public:
    template <class Open>
    explicit SourceStream(Open open) : source_(open(&error)) {
        if (source_) create_result_ = zauCreateAudioStream(&stream_, zausource_audio(source_));
    }
    ~SourceStream();
    SourceStream(const SourceStream&) = delete;
    SourceStream& operator=(const SourceStream&) = delete;

    ZauSource* source() const { return source_; }
    AudioStream* stream() const { return stream_; }
    int32_t create_result() const { return create_result_; }

    ZauSourceError error{};

private:
    ZauSource* source_ = nullptr;
    AudioStream* stream_ = nullptr;
    int32_t create_result_ = -1;
};

// A stream over a memory source holding a copy of bytes, read chunk bytes at a time.
class MemoryStream : public SourceStream {
public:
    explicit MemoryStream(const std::vector<uint8_t>& bytes, int32_t chunk = 0)
        : SourceStream([&](ZauSourceError*) { return zausource_memory_open(bytes.data(), bytes.size(), chunk); }) {}
};

struct Decoded {
    int32_t end_code = 0;       // the result that ended the walk
    int32_t frames = 0;         // frames delivered
    int32_t nch = 0;            // channels of the last frame
    int32_t sampling_rate = 0;  // rate of the last frame
    std::vector<int16_t> pcm;   // every sample delivered, interleaved
    std::vector<int32_t> frame_sample_counts;
};

// Walks the stream with retrieve until it returns non-zero (at most max_frames frames); prepare,
// when given, is run on the stream before the first retrieval.
Decoded decode_all(const std::vector<uint8_t>& bytes, int32_t chunk = 0, RetrievalFn retrieve = zauGetNextAudioFrame,
                   int32_t max_frames = 1 << 22, const std::function<void(AudioStream*)>& prepare = {});

// Complete frames of a clean elementary stream, counted from its header lengths alone: from
// the first header, hop by frame length while each position holds a header with the same
// version, layer and rate and the whole frame lies inside the data.
int32_t count_complete_frames(const std::vector<uint8_t>& bytes);

// The same walk, with the format of the last complete frame as its header states it.
struct FrameScan {
    int32_t frames = 0;
    // A trailing Layer III frame cut short after its side information, whose main data lies
    // wholly in the bit reservoir of the frames before it: it decodes completely.
    bool trailing_reservoir_frame = false;
    int32_t deliverable() const { return frames + (trailing_reservoir_frame ? 1 : 0); }
    int32_t version = 0;  // as AudioStreamInfo2: 0 MPEG-1, 1 MPEG-2
    int32_t layer = 0;    // header code: 3 Layer I, 2 Layer II, 1 Layer III
    int32_t sampling_rate = 0;
    int32_t channels = 0;
    int32_t bitrate = 0;
};
FrameScan scan_frames(const std::vector<uint8_t>& bytes);

std::vector<int16_t> pcm_from_bytes(const std::vector<uint8_t>& bytes);

}  // namespace zau_test
