// The inverse MDCTs of the Layer III hybrid filterbank, one subband at a time; imdct_lanes.h
// has the same transforms over lanes of several subbands, with the same values.
#pragma once

#include "synthesis/imdct_lanes.h"

namespace zau {

// 36-point IMDCT of one subband's 18 values (in is destroyed). out[i] * imdct_post_scale[i] is
// sum over k of in[k] cos((2i + 19)(2k + 1) pi/72); the post-scale is applied with the window.
void imdct36(float* in, float* out);

// The three 12-point IMDCTs of one short-block subband (in: window w's six values at 6w..6w+5),
// each windowed with sin(pi/12 (i + 1/2)) and overlapped at 6 + 6w: out[0..5] and out[30..35]
// are 0.
void imdct12x3(const float* in, float* out);

}  // namespace zau
