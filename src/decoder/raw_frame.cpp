#include "decoder/raw_frame.h"

#include <cstring>

#include "api/audio_stream.h"
#include "decoder/callback_report.h"
#include "decoder/frame_decoder.h"
#include "decoder/frame_header.h"
#include "input/bit_reader.h"
#include "input/escape.h"
#include "input/input_window.h"

namespace zau {

namespace {

// The header's four bytes in stream order, rebuilt from its parsed fields (an accepted header
// has every sync bit set).
void header_bytes_of(const FrameHeader& header, uint8_t bytes[4]) {
    const uint32_t word = header_word(header);
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}

}  // namespace

int32_t raw_payload_copy(AudioStream* stream, int32_t byte_count, const uint8_t header_bytes[4]) {
    bits_rewind(stream->bit_reader);
    auto* out = reinterpret_cast<uint8_t*>(stream->pcm_buffer);
    std::memcpy(out, header_bytes, 4);
    // The window refills only when the frame needs more bytes than it holds, so a frame that
    // ends exactly at the end of the delivered bytes is delivered before the next read.
    window_copy(stream->window, out + 4, byte_count);
    stream->frame.sample_count = byte_count + 4;
    return 0;
}

// Every layer delivers the whole frame: its header, CRC, audio and ancillary data.
int32_t decode_raw_frame(AudioStream* stream) {
    return run_armed(stream->window, [stream] {
        const int32_t found = find_frame(stream);
        if (found != 0) return found;
        uint8_t header_bytes[4];
        header_bytes_of(stream->header, header_bytes);
        return raw_payload_copy(stream, stream->header.frame_length - 4, header_bytes);
    });
}

int32_t decode_and_inspect(AudioStream* stream) {
    const int32_t decoded = decode_frame(stream);
    // The step stays installed when a later null callback was refused with -14.
    report_decoded(stream);
    return decoded;
}

}  // namespace zau
