// Placeholder until Layer III lands: frames are found and loaded, no samples are delivered.
#include "layer3/layer3.h"

namespace zau {

int32_t decode_layer3_mpeg1(AudioStream*) { return 0; }
int32_t decode_layer3_lsf(AudioStream*) { return 0; }

}  // namespace zau
