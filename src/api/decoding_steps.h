// The decoding steps that frame retrieval runs on a stream: each takes the stream's records to
// the stages that work on them.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// The plain step: finds the next frame, reports its header to the user callback, loads its
// payload and decodes it into the frame buffer: 0, -20 or -14.
int32_t decode_frame(AudioStream* stream);

// Finds the next frame as the plain step does and delivers its bytes, header included, in the
// frame buffer, with the byte count as the sample count: 0, -20 or -14.
int32_t decode_raw_frame(AudioStream* stream);

// decode_frame followed by a report of kind 4 to the user callback, whatever its result.
int32_t decode_and_inspect(AudioStream* stream);

}  // namespace zau
