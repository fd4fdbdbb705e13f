// Frame synchronisation, header acceptance and the per-frame decoding step.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Finds and accepts the next frame: 0, or -14 for a frame of 2048 bytes or more. Escapes with
// -20 when the source runs dry and with -14 for an MPEG-2.5 header.
int32_t find_frame(AudioStream* stream);

// The plain decoding step: 0, -20 or -14.
int32_t decode_frame(AudioStream* stream);

// CRC skip and layer dispatch after the payload is loaded.
int32_t decode_payload(AudioStream* stream);

}  // namespace zau
