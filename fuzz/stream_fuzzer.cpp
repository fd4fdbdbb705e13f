// The input as an elementary stream: the first byte or two choose the read size of the memory
// source, the rest is the stream. It is decoded to the end once with each retrieval function.
// Checked beyond the sanitizers: creation succeeds; every delivered frame holds the samples of
// one frame (or, raw, one frame's bytes from its header on) and comes at the stream's own
// address, with the slack around the library's aligned blocks made unaddressable; the walk
// ends with -20 (or a run of -14) within a bounded number of calls; calls after the end stay
// sound; the plain and Edit walks deliver the same frames.
#include <cstddef>
#include <cstdint>

#include "aligned_block_guard.h"
#include "stream_record_guard.h"
#include "fuzz_input.h"
#include "harness_check.h"
#include "zauam6.h"
#include "zausource.h"

namespace {

using Retrieval = int32_t(ZAU_CALL*)(AudioStream*, AudioFrame**);

constexpr int kCallsAfterEnd = 4;
// An unsupported frame (MPEG-2.5, or 2048 bytes or more) is met again by every later call, so
// a run of -14 ends the walk like -20.
constexpr int kUnsupportedEnd = 3;

// 1..128 when the high bit of the first byte is set, else 0..32767 from two bytes (0: default).
int32_t read_chunk_size(zau_fuzz::FuzzInput& input) {
    const uint32_t first = input.byte();
    if (first & 0x80) return static_cast<int32_t>(first & 0x7F) + 1;
    return static_cast<int32_t>((first << 8) | input.byte());
}

uint32_t touch_frame(const AudioFrame* frame, bool raw) {
    ZAU_FUZZ_REQUIRE(frame->pcm != nullptr, "frame without a buffer");
    int32_t values;
    if (raw) {
        // A whole frame, header first: at least the header, shorter than 2048 bytes.
        values = (frame->sample_count + 1) / 2;
        ZAU_FUZZ_REQUIRE(frame->sample_count >= 4 && frame->sample_count < 2048, "raw frame length");
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame->pcm);
        ZAU_FUZZ_REQUIRE(bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0, "raw frame without its header");
    } else {
        // Layer I frames hold 384 samples, Layer II and MPEG-1 Layer III 1152, MPEG-2 Layer III 576.
        ZAU_FUZZ_REQUIRE(frame->nch == 1 || frame->nch == 2, "channel count");
        ZAU_FUZZ_REQUIRE(frame->sample_count == 384 || frame->sample_count == 576 || frame->sample_count == 1152,
                         "samples per frame");
        values = frame->nch * frame->sample_count;
    }
    uint32_t sum = 0;
    for (int32_t i = 0; i < values; ++i) sum = sum * 31u + static_cast<uint16_t>(frame->pcm[i]);
    return sum;
}

// Walks the stream to the end; returns a digest of the frames delivered up to the end (their
// counts and samples).
uint32_t walk(const uint8_t* bytes, size_t size, int32_t chunk, Retrieval retrieve, bool raw) {
    ZauSource* source = zausource_memory_open(bytes, size, chunk);
    ZAU_FUZZ_REQUIRE(source != nullptr, "memory source");
    AudioStream* stream = nullptr;
    ZAU_FUZZ_REQUIRE(zauCreateAudioStream(&stream, zausource_audio(source)) == 0, "creation");
    zau_fuzz::guard_stream_record(stream);

    // Every successful or unsupported frame moves on by at least one byte of the input.
    const size_t max_calls = size + 64;
    uint32_t digest = 0;
    size_t calls = 0;
    int32_t result = 0;
    AudioFrame* own_frame = nullptr;
    int unsupported_in_a_row = 0;
    for (; calls < max_calls; ++calls) {
        AudioFrame* frame = nullptr;
        result = retrieve(stream, &frame);
        if (result == ZAU_ERR_UNSUPPORTED_STREAM) {
            ZAU_FUZZ_REQUIRE(frame == nullptr, "frame address after -14");
            if (++unsupported_in_a_row == kUnsupportedEnd) break;
            continue;
        }
        unsupported_in_a_row = 0;
        if (result != 0) break;
        ZAU_FUZZ_REQUIRE(frame != nullptr, "no frame address on success");
        if (!own_frame) {
            own_frame = frame;
            zau_fuzz::guard_aligned_block(frame->pcm);
        }
        ZAU_FUZZ_REQUIRE(frame == own_frame, "frame address moved");
        digest = (digest * 31u + static_cast<uint32_t>(frame->nch * 65536 + frame->sample_count)) * 31u + touch_frame(frame, raw);
    }
    ZAU_FUZZ_REQUIRE(calls < max_calls, "the walk did not reach the end of the data");
    ZAU_FUZZ_REQUIRE(result == ZAU_ERR_END_OF_DATA || result == ZAU_ERR_UNSUPPORTED_STREAM,
                     "the walk ended with a code other than -20 or -14");
    // After the end the window rescans the bytes behind the last frame (a source may deliver
    // more later), so a few further calls may still find frames there; they must be sound too.
    for (int i = 0; i < kCallsAfterEnd; ++i) {
        AudioFrame* frame = nullptr;
        result = retrieve(stream, &frame);
        ZAU_FUZZ_REQUIRE(result == 0 || result == ZAU_ERR_UNSUPPORTED_STREAM || result == ZAU_ERR_END_OF_DATA,
                         "retrieval after the end");
        ZAU_FUZZ_REQUIRE((result == 0) == (frame != nullptr), "frame address after the end");
        if (frame) touch_frame(frame, raw);
    }

    AudioStreamInfo2 info2;
    const int32_t info_result = zauGetAudioStreamInfo2(stream, &info2);
    ZAU_FUZZ_REQUIRE(info_result == 0 || info_result == ZAU_ERR_UNSUPPORTED_STREAM, "stream information");
    zau_fuzz::unguard_stream_record(stream);
    ZAU_FUZZ_REQUIRE(zauDestroyAudioStream(stream) == 0, "destruction");
    zausource_close(source);
    return digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zau_fuzz::FuzzInput input(data, size);
    const int32_t chunk = read_chunk_size(input);
    size_t stream_size = 0;
    const uint8_t* stream = input.rest(&stream_size);
    const uint32_t plain = walk(stream, stream_size, chunk, zauGetNextAudioFrame, false);
    const uint32_t edit = walk(stream, stream_size, chunk, zauGetNextAudioFrameEdit, false);
    // The two PCM variants run the same decoding step and differ only in the times they give.
    ZAU_FUZZ_REQUIRE(plain == edit, "plain and Edit retrieval delivered different samples");
    walk(stream, stream_size, chunk, zauGetNextAudioFrameBin, true);
    return 0;
}
