// Gathering a Layer III frame's main data through the bit reservoir.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Copies the frame's main data into the bit reader as one run of bytes and rewinds the reader
// to its first bit: main_data_begin bytes from the main data areas of earlier frames (their
// headers, CRC words and side information skipped), then the rest of length from the current
// frame. The window's read position must stand at the frame's first main data byte.
int32_t fetch_main_data(AudioStream* stream, int32_t length);

}  // namespace zau
