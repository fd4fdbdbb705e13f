// --rate through the sources' band-limited converter (libsoxr at its high quality: 20-bit
// precision, linear phase, passband to 91% of the lower Nyquist frequency; 16-bit in and out
// without dither, on one thread, so that the same input always gives the same samples), the one
// the reader uses for elementary inputs.
#pragma once

#include <memory>
#include <vector>

#include "rate_converter.h"
#include "source/rate_converter.h"

namespace zaudec {

class BandLimitedConverter : public RateConverter {
public:
    BandLimitedConverter(int32_t rate, int32_t channels) : rate_(rate), channels_(channels) {}

    // A frame at another input rate than the one before ends the conversion of the earlier
    // frames (their tail comes first) and starts a new one.
    PcmBlock convert(AudioFrame* frame) override;
    PcmBlock drain() override;

private:
    void finish_current();

    const int32_t rate_;
    const int32_t channels_;
    int32_t input_rate_ = 0;
    std::unique_ptr<zau::RateConverter> converter_;
    std::vector<int16_t> out_;
};

}  // namespace zaudec
