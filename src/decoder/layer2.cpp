// Placeholder until Layer II lands: frames are found and loaded, no samples are delivered.
#include "decoder/layer2.h"

namespace zau {

int32_t decode_layer2(AudioStream*) { return 0; }

}  // namespace zau
