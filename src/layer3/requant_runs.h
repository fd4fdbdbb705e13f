// The runs of values that a band moves from huff_values into xr, and the kernels that
// requantise them: a plain one-value-at-a-time form and SIMD forms with identical results,
// chosen once for the CPU.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kShortWindowLines = 192;

// xr offset of line k of window 0 of a short block: subband k / 6 holds six lines of each
// window in turn, so window w's line k lands 6 w further on.
struct ShortWindowIndex {
    int16_t at[kShortWindowLines];
};
constexpr ShortWindowIndex make_short_window_index() {
    ShortWindowIndex index{};
    for (int32_t k = 0; k < kShortWindowLines; ++k) index.at[k] = static_cast<int16_t>(18 * (k / 6) + k % 6);
    return index;
}
inline constexpr ShortWindowIndex short_window_index = make_short_window_index();

// Where the j-th value of a run goes in xr.
struct LongRun {
    int32_t first;  // line of the run's first value
    int32_t at(int32_t j) const { return first + j; }
};
struct ShortRun {
    int32_t window;
    int32_t first;  // window line of the run's first value
    int32_t at(int32_t j) const { return 6 * window + short_window_index.at[first + j]; }
};

// The kernels of one kind of run, each over `width` values from huff_values into xr (a group of
// zero values is stored as +0, which is what scaling gives it).
//   scale:     out = g * v^(4/3)
//   mid_side:  out0 = m + s, out1 = m - s for m = g0 * a^(4/3), s = g1 * b^(4/3)
//   intensity: out0 = g_left * a^(4/3), out1 = g_right * a^(4/3)
template <typename Run>
struct RunKernels {
    void (*scale)(const int16_t* in, int32_t width, float g, float* out, Run run);
    void (*mid_side)(const int16_t* in0, const int16_t* in1, int32_t width, float g0, float g1, float* out0, float* out1,
                     Run run);
    void (*intensity)(const int16_t* in0, int32_t width, float g_left, float g_right, float* out0, float* out1, Run run);
};

struct RequantKernels {
    RunKernels<LongRun> long_runs;
    RunKernels<ShortRun> short_runs;
    // The long-run kernels over bands 0..bands-1 in one call: band b from line start[b] to
    // start[b + 1] with the gains of entry b.
    void (*scale_long_bands)(const int16_t* in, const int16_t* start, int32_t bands, const float* gains, float* out);
    void (*mid_side_long_bands)(const int16_t* in0, const int16_t* in1, const int16_t* start, int32_t bands, const float* g0,
                                const float* g1, float* out0, float* out1);
    void (*intensity_long_bands)(const int16_t* in0, const int16_t* start, int32_t bands, const float* g_left,
                                 const float* g_right, float* out0, float* out1);
};

enum class RequantVariant : int32_t { plain, sse2, avx2 };

// The variant's kernels, or null when this build or this CPU cannot run them.
const RequantKernels* requant_variant(RequantVariant variant);

// The fastest variant that runs here, chosen on the first call.
const RequantKernels& fastest_requant_kernels();

template <typename Run>
const RunKernels<Run>& run_kernels();
template <>
inline const RunKernels<LongRun>& run_kernels<LongRun>() {
    return fastest_requant_kernels().long_runs;
}
template <>
inline const RunKernels<ShortRun>& run_kernels<ShortRun>() {
    return fastest_requant_kernels().short_runs;
}

}  // namespace zau
