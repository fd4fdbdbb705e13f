// Placeholder until requantisation lands.
#include "layer3/requantize.h"

namespace zau {

void build_requant_tables() {}
void requantize_channel(AudioStream*, int32_t, int32_t) {}
void joint_stereo_requantize(AudioStream*, int32_t) {}

}  // namespace zau
