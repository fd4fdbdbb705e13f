// A stream decoded by this library (through the memory source) and by libmpg123, and how far
// the two outputs lie apart.
#pragma once

#include <cstdint>
#include <vector>

#include "native/mpg123_oracle.h"
#include "support/pcm_difference.h"

namespace zau_test {

// The limited-accuracy bound of a decoder: RMS difference in LSB over the stream.
constexpr double kAgreementRms = 4.62;

struct DecoderComparison {
    int32_t end_code = 0;  // the result that ended this library's walk
    int32_t frames = 0;
    int32_t channels = 0;
    std::vector<int16_t> ours;
    Mpg123Output theirs;
    Difference difference;
};

// Decodes with both until each stops (this library at most max_frames frames).
DecoderComparison compare_decoders(const std::vector<uint8_t>& bytes, int32_t max_frames = 64);

}  // namespace zau_test
