// Layer III frame decoding entries: side information, main data through the bit reservoir, then
// per granule scale factors, Huffman values, requantisation with stereo processing, the hybrid
// filterbank and the synthesis into the frame. Each returns the samples per channel it wrote.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "layer3/layer3_channels.h"
#include "synthesis/synthesis_output.h"
#include "zauam6.h"

namespace zau {

// What the stages of a Layer III frame work on besides the output: the reader and the window,
// the frame's header, the channel state and the filterbank's overlap.
struct Layer3Frame {
    BitReader* reader;
    InputWindow* window;
    const FrameHeader& header;
    Layer3Channels& channels;
    float (*imdct_overlap)[kGranuleLines];  // per channel
};

int32_t decode_layer3_mpeg1(const Layer3Frame& frame, const SynthesisOutput& output);
int32_t decode_layer3_lsf(const Layer3Frame& frame, const SynthesisOutput& output);

}  // namespace zau
