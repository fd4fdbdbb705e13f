// Layer III Huffman decoding of the quantised spectrum.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

void build_huffman_tables();

// Decodes granule gr, channel ch into huff_values[ch]; returns and stores nonzero_count[ch].
int32_t huffman_decode(AudioStream* stream, int32_t gr, int32_t ch);

}  // namespace zau
