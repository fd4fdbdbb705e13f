/*
 * Holds the constant pre-emphasis and stereo factors, and fills the power and gain tables, which
 * read as 0 until build_requant_power_tables has run.
 */
#include "layer3/requant_tables.h"

#include <cmath>

namespace zau {

float pow43_table[2 * kPow43Limit + 1];
float band_gain_table[kHighestGainExponent - kGainTableFloor + 1];

const int32_t pretab[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0, 0, 0};

const float mpeg1_is_left[7] = {0.0f, 0.21132487f, 0.36602542f, 0.5f, 0.6339746f, 0.7886751f, 1.0f};
const float mpeg1_is_right[7] = {1.0f, 0.7886751f, 0.6339746f, 0.5f, 0.36602542f, 0.21132487f, 0.0f};

const float lsf_is_factors[2][17] = {
    {0.0f, 1.0f, 0.8408964f, 0.70710677f, 0.59460354f, 0.5f, 0.4204482f, 0.35355338f, 0.29730177f, 0.25f, 0.2102241f, 0.17677669f,
     0.14865088f, 0.125f, 0.10511205f, 0.088388346f, 0.07432544f},
    {0.0f, 1.0f, 0.70710677f, 0.5f, 0.35355338f, 0.25f, 0.17677669f, 0.125f, 0.088388346f, 0.0625f, 0.044194173f, 0.03125f,
     0.022097087f, 0.015625f, 0.011048543f, 0.0078125f, 0.0055242716f},
};

void build_requant_power_tables() {
    float fine[16];  // entry i = 2^(i/4)
    double step = 1.0;
    // The running product stays in double and is rounded only on storing, so float errors do not
    // pile up.
    for (float& entry : fine) {
        entry = static_cast<float>(step);
        step *= 1.189207115002721;
    }
    float coarse[25];  // entry k = 16^(k - 16)
    coarse[16] = 1.0f;
    for (int32_t k = 1; k <= 16; ++k) coarse[16 - k] = coarse[17 - k] * 0.0625f;
    for (int32_t k = 17; k <= 24; ++k) coarse[k] = coarse[k - 1] * 16.0f;
    // The shift rounds down and the mask gives 0..15, so negative exponents split correctly: e =
    // -5 gives coarse[15] * fine[11] = 2^-4 * 2^(11/4) = 2^(-5/4). Entries under
    // kLowestGainExponent keep their static zero.
    for (int32_t e = kLowestGainExponent; e <= kHighestGainExponent; ++e) {
        band_gain_table[e - kGainTableFloor] = coarse[(e >> 4) + 16] * fine[e & 15];
    }
    // 4/3 is rounded to float before widening; a double 4/3 would give slightly different powers.
    const double exponent = static_cast<double>(4.0f / 3.0f);
    // Entry 0 is +0: the value of a cleared line, and of a group of zeros that a run stores
    // without looking up its powers.
    pow43_table[kPow43Limit] = 0.0f;
    for (int32_t v = 1; v <= kPow43Limit; ++v) {
        const float value = static_cast<float>(std::pow(static_cast<double>(v), exponent) * 16384.0);
        pow43_table[kPow43Limit + v] = value;
        pow43_table[kPow43Limit - v] = -value;
    }
}

}  // namespace zau
