// Layer III scale factors (part 2 of each granule/channel's main data) into the scalefac slots
// of the side information.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "zauam6.h"

namespace zau {

// Reads granule gr, channel ch of an MPEG-1 frame, reusing granule 0's groups through scfsi.
int32_t read_scalefactors_mpeg1(BitReader* reader, SideInfo& si, int32_t gr, int32_t ch);

// Reads channel ch of an LSF frame and sets its preflag. The second channel of an intensity
// stereo frame carries intensity positions; those at their partition's maximum (illegal
// positions) are stored negated.
int32_t read_scalefactors_lsf(BitReader* reader, const FrameHeader& header, SideInfo& si, int32_t ch);

}  // namespace zau
