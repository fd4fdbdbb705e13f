#include "decoder/raw_frame.h"

#include "input/input_window.h"

namespace zau {

namespace {

// The header's four bytes in stream order, rebuilt from its parsed fields.
void header_bytes_of(const FrameHeader& header, uint8_t bytes[4]) {
    // Bits 31..21 are the sync, which every accepted header has set.
    bytes[0] = 0xFF;
    bytes[1] = static_cast<uint8_t>(0xE0 | (header.version_id & 3) << 3 | (header.layer & 3) << 1 |
                                    (header.protection_bit & 1));
    bytes[2] = static_cast<uint8_t>((header.bitrate_index & 15) << 4 | (header.sampling_frequency & 3) << 2 |
                                    (header.padding_bit & 1) << 1 | (header.private_bit & 1));
    bytes[3] = static_cast<uint8_t>((header.mode & 3) << 6 | (header.mode_extension & 3) << 4 |
                                    (header.copyright & 1) << 3 | (header.original_copy & 1) << 2 |
                                    (header.emphasis & 3));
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
