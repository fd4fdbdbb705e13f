// One-time tables of Layer III requantisation and stereo processing. Spectral values carry
// 16384 for 1.0.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kPow43Limit = 8211;  // covers the largest Huffman value, 15 + 2^13 - 1
// Entry kPow43Limit + v = sign(v) * |v|^(4/3) * 16384 for v = -8211..8211 (+0 for v = 0).
extern float pow43_table[2 * kPow43Limit + 1];
constexpr int32_t kLowestGainExponent = -256;
constexpr int32_t kHighestGainExponent = 128;
// The table reaches down to every exponent that masked side information can give a band (global
// gain 0, scale factor 63 with pre-emphasis 3 at step 4, sub-block gain 56), so that band gains
// are looked up without a test.
constexpr int32_t kGainTableFloor = -210 - ((63 + 3) << 2) - 56;
// Entry e - kGainTableFloor = 2^(e/4), the product of 16^(e >> 4) and 2^((e & 15)/4) as floats,
// for e from kLowestGainExponent on; 0 below it.
extern float band_gain_table[kHighestGainExponent - kGainTableFloor + 1];
// Pre-emphasis of long bands 0..21, and 0 for two more so that four lanes cover them.
extern const int32_t pretab[24];

// Intensity factors of MPEG-1 positions 0..6: left is_ratio/(1 + is_ratio), right
// 1/(1 + is_ratio), is_ratio = tan(is_pos * pi/12).
extern const float mpeg1_is_left[7];
extern const float mpeg1_is_right[7];
// Row intensity_scale; entry 1 + k = 2^(-k/4) (row 0) or 2^(-k/2) (row 1), entry 0 is 0.
extern const float lsf_is_factors[2][17];

constexpr float kMidSideFactor = 0.70710677f;  // 1/sqrt(2)

void build_requant_power_tables();

// |v|^(4/3) * 16384 with v's sign; v is limited to the table so that no value can leave it.
inline float pow43(int32_t v) {
    v = v < -kPow43Limit ? -kPow43Limit : (v > kPow43Limit ? kPow43Limit : v);
    return pow43_table[kPow43Limit + v];
}

// 2^(e/4). Exponents below -256 fall under the table: their factor, below 2^-64, is taken as 0.
// Exponents above 128 cannot come from a bitstream (global_gain is at most 255) and are limited
// to the last entry.
inline float band_gain(int32_t e) {
    if (e < kLowestGainExponent) return 0.0f;
    return band_gain_table[(e < kHighestGainExponent ? e : kHighestGainExponent) - kGainTableFloor];
}

}  // namespace zau
