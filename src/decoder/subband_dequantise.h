// Layers I and II: integer codes to subband samples and their 16-bit values, lane by lane
// (lane 32 ch + sb), with constants fixed per lane for a frame: the sample of code v is
// (v x step + offset) x factor, computed in double precision and stored as float. Unallocated
// lanes carry zeros and give 0.0.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kDequantiseLanes = 64;
constexpr int32_t kDequantiseParts = 3;

// Lanes first..end-1 of a slot. Their codes come from the lanes code_shift lower (a joint
// stereo channel 1 takes channel 0's); `rounded` multiplies the factor by the value
// (v x step + offset) rounded to single precision (Layer II's joint stereo channel 0), else by
// the value as it is.
struct DequantiseRun {
    int32_t first;
    int32_t end;
    int32_t code_shift;
    bool rounded;
};

// A frame's constants per lane (factors per part: Layer II's three, Layer I's one) and the runs
// of lanes that every slot dequantises; lanes outside them are left as they are.
struct DequantisePlan {
    alignas(32) double step[kDequantiseLanes];
    alignas(32) double offset[kDequantiseLanes];
    alignas(32) double factor[kDequantiseParts][kDequantiseLanes];
    int32_t run_count;
    DequantiseRun runs[4];
};

// Clears the constants: every lane gives 0.0 until it is set.
void clear_dequantise_plan(DequantisePlan& plan);

// The runs of a frame with nch channels and the allocation codes of its subbands below
// `subbands`: per channel its lanes up to its last allocated subband (rounded up to a multiple
// of four, whose lanes past it give 0.0); from the bound up (joint stereo) channel 1 takes
// channel 0's codes and, when round_joint_values, channel 0 takes its values rounded first.
void set_dequantise_runs(DequantisePlan& plan, const int32_t (&allocation)[2][32], int32_t nch, int32_t subbands, int32_t bound,
                         bool round_joint_values);

// Dequantises `slots` consecutive slots of kDequantiseLanes codes each into samples (the same
// layout) with the factors of `part`, and rounds the samples into values (the same layout
// again) by round_subband_value where lanes_round_by_the_rule(); in other rounding modes the
// caller rounds them again.
using DequantiseSlots = void (*)(const DequantisePlan& plan, int32_t part, const int32_t* codes, int32_t slots, float* samples,
                                 int16_t* values);

enum class DequantiseVariant : int32_t { plain, sse2, avx2 };

// The variant, or null when this build or this CPU cannot run it. Every variant gives the same
// floats as the plain one.
DequantiseSlots dequantise_variant(DequantiseVariant variant);

// The fastest variant that runs here, chosen on the first call.
DequantiseSlots fastest_dequantise();

}  // namespace zau
