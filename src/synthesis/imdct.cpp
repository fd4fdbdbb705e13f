/*
 * Runs the lane templates with plain float as a single lane.
 */
#include "synthesis/imdct.h"

namespace zau {

void imdct36(float* in, float* out) { imdct36_lanes(in, out); }

void imdct12x3(const float* in, float* out) { imdct12x3_lanes(in, out); }

}  // namespace zau
