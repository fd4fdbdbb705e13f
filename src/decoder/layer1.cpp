// Placeholder until Layer I lands: frames are found and loaded, no samples are delivered.
#include "decoder/layer1.h"

namespace zau {

int32_t decode_layer1(AudioStream*) { return 0; }
void output_block(AudioStream*) {}

}  // namespace zau
