/*
 * Chooses the converter: the linear one is built on the stream itself, the other needs only the
 * rate and channel count.
 */
#include "rate_converter.h"

#include "input_stream.h"
#include "linear_converter.h"
#include "band_limited_converter.h"

namespace zaudec {

std::unique_ptr<RateConverter> RateConverter::make(Resampler kind, AudioStream* stream, int32_t rate, int32_t channels) {
    if (kind == Resampler::Linear) return std::make_unique<LinearConverter>(stream, rate);
    return std::make_unique<BandLimitedConverter>(rate, channels);
}

}  // namespace zaudec
