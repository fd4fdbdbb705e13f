// Layer II: allocation table selection, bit allocation, scale factor selection and scale
// factors, then twelve granules of three samples per subband and channel, dequantised in
// floating point and synthesised three slots at a time.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "synthesis/synthesis_output.h"
#include "zauam6.h"

namespace zau {

// Decodes the frame into the output, whose channel count is the frame's: returns the samples
// per channel. A joint stereo bound above the allocation table's subband limit is lowered to it
// in the header.
int32_t decode_layer2(BitReader* reader, FrameHeader& header, LayerIIData& data, const SynthesisOutput& output);

// Builds the step factors of the quantisation classes from the scale factor table, which must
// be built first.
void build_layer2_step_factors();

}  // namespace zau
