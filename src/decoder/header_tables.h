// Bit rates and sampling rates of the frame headers.
#pragma once

#include <cstdint>

namespace zau {

// Bit/s by version_id, layer code and bitrate_index; 0 for free format, index 15, layer 0 and
// the reserved version 1.
int32_t header_bitrate(int32_t version_id, int32_t layer, int32_t bitrate_index);

// Hz by version_id and sampling_frequency; 0 for index 3 and the reserved version 1.
int32_t header_sampling_rate(int32_t version_id, int32_t sampling_frequency);

}  // namespace zau
