// Layer I: bit allocation, scale factors and twelve blocks of 32 subband samples per channel,
// dequantised in floating point and synthesised block by block.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "synthesis/synthesis_output.h"
#include "zauam6.h"

namespace zau {

// Decodes the frame into the output, whose channel count is the frame's: returns the samples
// per channel.
int32_t decode_layer1(BitReader* reader, const FrameHeader& header, LayerIData& data, const SynthesisOutput& output);

}  // namespace zau
