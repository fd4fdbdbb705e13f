// Layer III requantisation, short-block reordering and stereo processing.
#pragma once

#include <cstdint>

#include "layer3/layer3_channels.h"
#include "zauam6.h"

namespace zau {

// Builds the power and gain tables and the IMDCT window table, once per process.
void build_requant_tables();

// huff_values[ch] of granule gr become xr[ch] (short blocks reordered by subband), and
// subband_count[ch] the leading subbands that can hold a value.
void requantize_channel(const FrameHeader& header, Layer3Channels& channels, int32_t gr, int32_t ch);
// The same for both channels of a joint-stereo granule, with mid/side and intensity stereo as
// mode_extension says; both counts come from the larger nonzero_count.
void joint_stereo_requantize(const FrameHeader& header, Layer3Channels& channels, int32_t gr);

}  // namespace zau
