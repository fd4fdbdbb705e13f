// The input as a file for the host-side sources: after a byte of choices, the rest is written
// to an in-memory file and opened with zausource_open (or held by the memory source). The
// file source strips the ID3v2, ID3v1 and APEv2 tags (and so does a second memory source, which
// is only described), reads them and the Xing/Info or VBRI frame, and on request
// walks every frame header; then the stream decodes to the end, is positioned by time (through
// the frame index or the info frame's table of contents) and decodes to the end again.
// Checked beyond the sanitizers: failures carry a code and a terminated message, the queries
// answer within their sets, and the walks end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_input.h"
#include "stream_record_guard.h"
#include "harness_check.h"
#include "zauam6.h"
#include "zausource.h"

namespace {

// An anonymous in-memory file holding the bytes, reachable by a path.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) {
        fd_ = memfd_create("zau_fuzz_input", 0);
        ZAU_FUZZ_REQUIRE(fd_ >= 0, "memfd_create");
        for (size_t written = 0; written < size;) {
            const ssize_t n = write(fd_, data + written, size - written);
            ZAU_FUZZ_REQUIRE(n > 0, "writing the input file");
            written += static_cast<size_t>(n);
        }
        std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* path() const { return path_; }

private:
    int fd_ = -1;
    char path_[64] = {};
};

void check_error(const ZauSourceError& error) {
    ZAU_FUZZ_REQUIRE(error.code >= ZAUSOURCE_OK && error.code <= ZAUSOURCE_ERR_NO_MEMORY, "error code");
    ZAU_FUZZ_REQUIRE(std::memchr(error.message, 0, sizeof error.message) != nullptr, "terminated message");
}

void describe(ZauSource* source, bool scan) {
    ZAU_FUZZ_REQUIRE(zausource_format_name(source) != nullptr, "format name");
    const int32_t count = zausource_stream_count(source);
    ZAU_FUZZ_REQUIRE(count >= 0, "stream count");
    for (int32_t i = -1; i <= count; ++i) {
        ZauSourceStreamInfo info;
        const int32_t result = zausource_stream_info(source, i, &info);
        ZAU_FUZZ_REQUIRE(result == (i >= 0 && i < count ? 0 : ZAU_ERR_INVALID_ARGUMENT), "stream info");
    }
    int64_t position = 0;
    int64_t size = 0;
    zausource_progress(source, &position, &size);
    ZAU_FUZZ_REQUIRE(position >= 0 && size >= 0, "progress");
    ZauSourceEncoderInfo encoder;
    const int32_t info_result = zausource_encoder_info(source, &encoder);
    ZAU_FUZZ_REQUIRE(info_result == 0 || info_result == ZAU_ERR_NOT_OFFERED, "encoder info");
    if (info_result == 0) {
        ZAU_FUZZ_REQUIRE(std::memchr(encoder.encoder, 0, sizeof encoder.encoder) != nullptr, "encoder name");
    }
    ZauSourceInfoFrame frame;
    const int32_t frame_result = zausource_info_frame(source, &frame);
    ZAU_FUZZ_REQUIRE(frame_result == 0 || frame_result == ZAU_ERR_NOT_OFFERED || frame_result == ZAU_ERR_FAILURE, "info frame");
    if (frame_result == 0) {
        ZAU_FUZZ_REQUIRE(frame.kind >= ZAUSOURCE_INFO_NONE && frame.kind <= ZAUSOURCE_INFO_VBRI, "info frame kind");
        ZAU_FUZZ_REQUIRE(std::memchr(frame.encoder, 0, sizeof frame.encoder) != nullptr, "info frame encoder");
    }
    ZauSourceTags tags;
    const int32_t tags_result = zausource_tags(source, &tags);
    ZAU_FUZZ_REQUIRE(tags_result == 0 || tags_result == ZAU_ERR_FAILURE, "tags");
    if (tags_result == 0) {
        ZAU_FUZZ_REQUIRE(tags.count >= 0 && tags.count <= ZAUSOURCE_MAX_TAG_ENTRIES, "tag count");
        for (int32_t i = 0; i <= tags.count; ++i) {
            ZauSourceTag tag;
            const int32_t result = zausource_tag(source, i, &tag);
            ZAU_FUZZ_REQUIRE(result == (i < tags.count ? 0 : ZAU_ERR_INVALID_ARGUMENT), "tag entry");
            if (result == 0) {
                ZAU_FUZZ_REQUIRE(std::memchr(tag.key, 0, sizeof tag.key) && std::memchr(tag.value, 0, sizeof tag.value),
                                 "terminated tag");
            }
        }
    }
    if (scan) {
        ZauSourceFrameScan frames;
        const int32_t scanned = zausource_scan_frames(source, &frames);
        ZAU_FUZZ_REQUIRE(scanned == 0 || scanned == ZAU_ERR_NOT_OFFERED || scanned == ZAU_ERR_FAILURE, "frame scan");
        if (scanned == 0) ZAU_FUZZ_REQUIRE(frames.frames >= 0, "frame count");
    }
    ZauSourceError error;
    zausource_last_error(source, &error);
    check_error(error);
}

// Retrieval to the end (or a run of -14, an unsupported frame met again by every call); every
// delivered frame moves on by at least a byte of the file.
void decode_to_end(AudioStream* stream, size_t size, uint8_t pattern) {
    const size_t max_calls = size + 64;
    int unsupported = 0;
    for (size_t calls = 0;; ++calls) {
        ZAU_FUZZ_REQUIRE(calls < max_calls, "retrieval did not reach the end of the data");
        AudioFrame* frame = nullptr;
        int32_t result;
        switch ((pattern >> (2 * (calls % 4))) & 3) {
            case 1: result = zauGetNextAudioFrameEdit(stream, &frame); break;
            case 2: result = zauGetNextAudioFrameBin(stream, &frame); break;
            default: result = zauGetNextAudioFrame(stream, &frame); break;
        }
        ZAU_FUZZ_REQUIRE(result == 0 || result == ZAU_ERR_UNSUPPORTED_STREAM || result == ZAU_ERR_END_OF_DATA,
                         "retrieval result");
        if (result == ZAU_ERR_END_OF_DATA) return;
        unsupported = result == ZAU_ERR_UNSUPPORTED_STREAM ? unsupported + 1 : 0;
        if (unsupported == 3) return;
        if (result == 0) ZAU_FUZZ_REQUIRE(frame && frame->sample_count >= 0, "frame");
    }
}

// What the first byte of the input asks for.
struct Choices {
    bool memory;      // the memory source instead of the file source
    bool scan;        // build the frame index before decoding
    uint8_t pattern;  // retrieval variants, two bits per call
    double seconds;   // where the second walk starts
};

Choices choices_of(zau_fuzz::FuzzInput& input) {
    const uint8_t flags = input.byte();
    Choices choices;
    choices.memory = flags & 1;
    choices.scan = flags & 2;
    choices.pattern = static_cast<uint8_t>(flags & 0xF0);
    choices.seconds = ((flags >> 2) & 3) * 0.75;
    return choices;
}

void decode(ZauSource* source, size_t size, const Choices& choices) {
    describe(source, choices.scan);
    AudioStream* stream = nullptr;
    const int32_t created = zauCreateAudioStream(&stream, zausource_audio(source));
    ZAU_FUZZ_REQUIRE(created == 0, "creation");
    zau_fuzz::guard_stream_record(stream);
    decode_to_end(stream, size, choices.pattern);
    const int32_t moved = zauSetTimeAudioPosition(stream, choices.seconds);
    ZAU_FUZZ_REQUIRE(moved == 0 || moved == ZAU_ERR_NOT_OFFERED || moved == ZAU_ERR_INVALID_ARGUMENT ||
                         moved == ZAU_ERR_UNSUPPORTED_STREAM || moved == ZAU_ERR_SOURCE_MOVE_REFUSED || moved == ZAU_ERR_FAILURE,
                     "time position");
    double seconds = 0;
    const int32_t timed = zauGetTimeAudioPosition(stream, &seconds);
    ZAU_FUZZ_REQUIRE(timed == 0 || timed == ZAU_ERR_NOT_OFFERED || timed == ZAU_ERR_INVALID_ARGUMENT ||
                         timed == ZAU_ERR_UNSUPPORTED_STREAM || timed == ZAU_ERR_SOURCE_QUERY_FAILED || timed == ZAU_ERR_FAILURE,
                     "time query");
    decode_to_end(stream, size, static_cast<uint8_t>(choices.pattern >> 2));
    zau_fuzz::unguard_stream_record(stream);
    ZAU_FUZZ_REQUIRE(zauDestroyAudioStream(stream) == 0, "destruction");
    ZauSourceError error;
    zausource_last_error(source, &error);
    check_error(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zau_fuzz::FuzzInput input(data, size);
    const Choices choices = choices_of(input);
    size_t file_size = 0;
    const uint8_t* file_bytes = input.rest(&file_size);
    if (choices.memory) {
        ZauSource* source = zausource_memory_open(file_bytes, file_size, 0);
        ZAU_FUZZ_REQUIRE(source != nullptr, "memory source");
        decode(source, file_size, choices);
        zausource_close(source);
        // The same bytes without their tags, described only.
        source = zausource_memory_open(file_bytes, file_size, ZAUSOURCE_MEMORY_STRIP_TAGS);
        ZAU_FUZZ_REQUIRE(source != nullptr, "memory source without tags");
        describe(source, choices.scan);
        zausource_close(source);
        return 0;
    }
    const MemoryFile file(file_bytes, file_size);
    ZauSourceError error;
    ZauSource* source = zausource_open(file.path(), &error);
    check_error(error);
    if (!source) {
        ZAU_FUZZ_REQUIRE(error.code != ZAUSOURCE_OK, "a failed open without a reason");
        return 0;
    }
    decode(source, file_size, choices);
    zausource_close(source);
    return 0;
}
