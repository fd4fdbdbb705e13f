/*
 * Compares two sample runs position by position and sums up the gap as one RMS value and one peak.
 */
#include "support/pcm_difference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zau_test {

Difference compare_pcm(const int16_t* a, size_t a_count, const int16_t* b, size_t b_count) {
    Difference d;
    d.compared = std::min(a_count, b_count);
    double sum = 0;
    for (size_t i = 0; i < d.compared; ++i) {
        const int32_t diff = int32_t{a[i]} - b[i];
        sum += double(diff) * diff;
        d.max_abs = std::max(d.max_abs, std::abs(diff));
    }
    // With nothing to compare, dividing by zero would give NaN.
    d.rms = d.compared ? std::sqrt(sum / d.compared) : 0.0;
    return d;
}

}  // namespace zau_test
