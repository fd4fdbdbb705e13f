#include "decoder/raw_frame.h"

#include "decoder/frame_header.h"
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

int32_t raw_frame_copy(const FrameHeader& header, BitReader* reader, InputWindow* window, uint8_t* out) {
    bits_rewind(reader);
    header_bytes_of(header, out);
    // The window refills only when the frame needs more bytes than it holds, so a frame that
    // ends exactly at the end of the delivered bytes is delivered before the next read.
    const int32_t payload = header.frame_length - 4;
    window_copy(window, out + 4, payload);
    return payload + 4;
}

}  // namespace zau
