// Gathering a Layer III frame's main data through the bit reservoir.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "zauam6.h"

namespace zau {

// Copies the frame's main data into the bit reader as one run of bytes and rewinds the reader
// to its first bit: main_data_begin bytes from the main data areas of earlier frames (their
// headers, CRC words and side information skipped), then the rest of length from the current
// frame. The window's read position must stand at the frame's first main data byte.
//
// Returns false when the reservoir reaches before the first frame parsed since set-up or the
// last reset (the start of a stream, after a jump, or after bytes that were no frames), or into
// bytes that have slid out of the window's history: what lies there is no main data known to
// this stream, and the frame must not be decoded from it.
bool fetch_main_data(BitReader* reader, InputWindow* window, int32_t length);

}  // namespace zau
