// Layer III side information into the stream's SideInfo record.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

// Read the side information of an MPEG-1 (two granules) or LSF (one granule) frame from the bit
// reader and record main_data_begin in the newest frame history entry.
void read_side_info_mpeg1(AudioStream* stream);
void read_side_info_lsf(AudioStream* stream);

// Bytes of main data of the frame: part2_3_length summed over its granules and channels,
// rounded up to whole bytes.
int32_t main_data_length(const AudioStream* stream, int32_t granules);

}  // namespace zau
