// Layer III Huffman decoding of the quantised spectrum.
#pragma once

#include <cstdint>

#include "input/bit_reader.h"
#include "layer3/layer3_channels.h"
#include "zauam6.h"

namespace zau {

void build_huffman_tables();

// Decodes granule gr, channel ch of a frame of nch channels into huff_values[ch]; returns and
// stores nonzero_count[ch]. Takes the BMI2 variant where it runs.
int32_t huffman_decode(BitReader* reader, const FrameHeader& header, int32_t nch, Layer3Channels& channels, int32_t gr,
                       int32_t ch);

// What the decoding loops of a granule/channel clear of the buffer's end are compiled for: the
// baseline instruction set, or BMI2 (its shifts by a register count), taken where the CPU
// runs AVX2 and has BMI2. Both decode alike.
enum class HuffmanVariant : int32_t { kBaseline, kBmi2 };

// Whether this build and CPU run the variant.
bool huffman_variant_runs(HuffmanVariant variant);

// huffman_decode with the variant, which must run here.
int32_t huffman_decode_variant(HuffmanVariant variant, BitReader* reader, const FrameHeader& header, int32_t nch,
                               Layer3Channels& channels, int32_t gr, int32_t ch);

}  // namespace zau
