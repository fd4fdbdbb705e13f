// Sample-rate conversion of interleaved 16-bit samples, one continuous signal from the first
// push to the flush: band-limited through libsoxr where the build has it, else (or when asked)
// by linear interpolation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zau {

class RateConverter {
public:
    virtual ~RateConverter() = default;
    // Appends the converted samples of count input samples (per channel) to out.
    virtual void push(const int16_t* samples, int32_t count, std::vector<int16_t>* out) = 0;
    // Appends what the converter still holds; the signal ends there.
    virtual void flush(std::vector<int16_t>* out) = 0;
};

// Null when the rates or the channel count are out of range (or memory is exhausted).
std::unique_ptr<RateConverter> make_rate_converter(int32_t from_rate, int32_t to_rate, int32_t channels, bool band_limited);

}  // namespace zau
