// Scale factor band boundaries of Layer III, row = 3 * version_id + sampling_frequency.
// Rows 9..11: MPEG-1 44.1, 48, 32 kHz; rows 6..8: MPEG-2 22.05, 24, 16 kHz; rows 0..5 are
// never used (MPEG-2.5 is refused, version_id 1 is reserved) and hold the MPEG-2 values so
// that any row stays a valid table.
#pragma once

#include <cstdint>

namespace zau {

extern const int16_t long_band_start[12][23];   // first line of bands 0..21, then 576
extern const int16_t short_band_start[12][14];  // first window line of bands 0..12, then 192

}  // namespace zau
