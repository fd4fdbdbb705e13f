// The Layer III channel state: the side information with its scale factors, and per channel the
// granule's Huffman values, its spectrum and the subband samples the filterbank makes of it.
#pragma once

#include <cstdint>

#include "synthesis/subband_samples.h"
#include "zauam6.h"

namespace zau {

struct Layer3Channels {
    SideInfo side_info;
    int32_t nonzero_count[2];       // values up to the last non-zero one in huff_values
    int32_t subband_count[2];       // the leading subbands that can hold a value
    int32_t prev_subband_count[2];  // the previous granule's, whose overlap is still to be added
    alignas(32) int16_t huff_values[2][kGranuleLines];
    alignas(32) float xr[2][kGranuleLines];
    alignas(32) int16_t hybrid_out[2][kSlotsPerGranule][kSubbands];
};

}  // namespace zau
