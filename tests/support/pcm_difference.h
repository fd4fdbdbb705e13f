// How far two runs of PCM lie apart: RMS and largest difference over the shorter length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zau_test {

struct Difference {
    double rms = 0;
    int32_t max_abs = 0;
    size_t compared = 0;
};

// Over the shorter of the two lengths.
Difference compare_pcm(const int16_t* a, size_t a_count, const int16_t* b, size_t b_count);

}  // namespace zau_test
