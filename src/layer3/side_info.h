// Layer III side information into the frame's SideInfo record.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "zauam6.h"

namespace zau {

// Read the side information of an MPEG-1 (two granules) or LSF (one granule) frame of nch
// channels from the bit reader and record main_data_begin in the newest frame history entry.
void read_side_info_mpeg1(BitReader* reader, FrameHistory* history, const FrameHeader& header, int32_t nch, SideInfo& si);
void read_side_info_lsf(BitReader* reader, FrameHistory* history, const FrameHeader& header, int32_t nch, SideInfo& si);

// Bytes of main data of the frame: part2_3_length summed over its granules and channels,
// rounded up to whole bytes.
int32_t main_data_length(const SideInfo& si, int32_t nch, int32_t granules);

}  // namespace zau
