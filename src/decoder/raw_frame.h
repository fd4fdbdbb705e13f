// The raw step (compressed frames instead of PCM) and the inspection step (decoding followed
// by a report to the user callback).
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Finds the next frame as the plain step does and delivers its bytes, header included, in the
// frame buffer, with the byte count as the sample count: 0, -20 or -14.
int32_t decode_raw_frame(AudioStream* stream);

// Writes the four header bytes and the n bytes that follow them in the window to the frame
// buffer; the bit reader is rewound and receives nothing.
int32_t raw_payload_copy(AudioStream* stream, int32_t byte_count, const uint8_t header_bytes[4]);

// decode_frame followed by a report of kind 4 to the user callback, whatever its result.
int32_t decode_and_inspect(AudioStream* stream);

}  // namespace zau
