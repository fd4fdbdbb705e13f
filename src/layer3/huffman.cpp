// Placeholder until the Huffman decoder lands.
#include "layer3/huffman.h"

namespace zau {

void build_huffman_tables() {}
int32_t huffman_decode(AudioStream*, int32_t, int32_t) { return 0; }

}  // namespace zau
