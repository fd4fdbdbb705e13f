/*
 * Computes three 36-value windows in double, multiplies each by the transform's post-scale, rounds
 * to float, and spreads every value over eight lanes. Both tables hold zeros until
 * build_imdct_windows has run, so it must precede any synthesis.
 */
#include "synthesis/imdct_window.h"

#include <cmath>
#include <cstdint>

namespace zau {

const float imdct_post_scale[36] = {
    0.3700468f,   0.4106699f,   0.46528974f,  0.54142016f,  1.306563f,   0.8313774f,   1.1550566f,   1.9153244f,   5.731396f,
    -5.731396f,   -1.9153244f,  -1.1550566f,  -0.8313774f,  -1.306563f,  -0.54142016f, -0.46528974f, -0.4106699f,  -0.3700468f,
    -0.33908543f, -0.3151181f,  -0.29642227f, -0.28184548f, -0.5411961f, -0.2621323f,  -0.25606987f, -0.25215724f, -0.25023818f,
    -0.25023818f, -0.25215724f, -0.25606987f, -0.2621323f,  -0.5411961f, -0.28184548f, -0.29642227f, -0.3151181f,  -0.33908543f,
};

float ImdctWindowTable[3][36];
alignas(32) float ImdctWindowLanes[3][36][kImdctWindowCopies];

namespace {

constexpr double kPi = 3.14159265358979323846;

double long_slope(int32_t i) { return std::sin(kPi / 36.0 * (i + 0.5)); }
double short_slope(int32_t i) { return std::sin(kPi / 12.0 * (i + 0.5)); }

// Long rise, flat top, short fall, zeros: i = 24 gives short_slope(6) = sin(6.5 pi/12), about
// 0.991, and i = 29 about 0.131.
double start_window(int32_t i) {
    if (i < 18) return long_slope(i);
    if (i < 24) return 1.0;
    if (i < 30) return short_slope(i - 18);
    return 0.0;
}

// The time reversal of the start window: stop_window(i) equals start_window(35 - i).
double stop_window(int32_t i) {
    if (i < 6) return 0.0;
    if (i < 12) return short_slope(i - 6);
    if (i < 18) return 1.0;
    return long_slope(i);
}

}  // namespace

void build_imdct_windows() {
    for (int32_t i = 0; i < 36; ++i) {
        const double scale = imdct_post_scale[i];
        ImdctWindowTable[0][i] = static_cast<float>(long_slope(i) * scale);
        ImdctWindowTable[1][i] = static_cast<float>(start_window(i) * scale);
        ImdctWindowTable[2][i] = static_cast<float>(stop_window(i) * scale);
    }
    // Copied from the already rounded floats, so both tables hold identical values.
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t i = 0; i < 36; ++i) {
            for (float& copy : ImdctWindowLanes[row][i]) copy = ImdctWindowTable[row][i];
        }
    }
}

}  // namespace zau
