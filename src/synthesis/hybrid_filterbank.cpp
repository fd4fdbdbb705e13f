// Placeholder until the hybrid filterbank lands.
#include "synthesis/hybrid_filterbank.h"

namespace zau {

void hybrid_synthesis(AudioStream*, int32_t, int32_t) {}

}  // namespace zau
