// The raw output of an accepted frame: its compressed bytes instead of PCM.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "zauam6.h"

namespace zau {

// Writes the frame's four header bytes, rebuilt from its parsed fields, and the frame_length - 4
// bytes that follow them in the window to out: returns the bytes written. The bit reader is
// rewound and receives nothing.
int32_t raw_frame_copy(const FrameHeader& header, BitReader* reader, InputWindow* window, uint8_t* out);

}  // namespace zau
