// Layer III Huffman decoding of the quantised spectrum.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "layer3/layer3_channels.h"
#include "zauam6.h"

namespace zau {

void build_huffman_tables();

// Decodes granule gr, channel ch of a frame of nch channels into huff_values[ch]; returns and
// stores nonzero_count[ch].
int32_t huffman_decode(BitReader* reader, const FrameHeader& header, int32_t nch, Layer3Channels& channels, int32_t gr,
                       int32_t ch);

}  // namespace zau
