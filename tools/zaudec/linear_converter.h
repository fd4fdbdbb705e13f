// The library's linear-interpolation converter (zauInitAudioFrameConversion and
// zauConvertAudioFrame), which converts the stream's frame in place.
#pragma once

#include "rate_converter.h"

namespace zaudec {

class LinearConverter : public RateConverter {
public:
    LinearConverter(AudioStream* stream, int32_t rate) : stream_(stream), rate_(rate) {}

    PcmBlock convert(AudioFrame* frame) override;
    PcmBlock drain() override { return PcmBlock{}; }

private:
    AudioStream* stream_;
    int32_t rate_;
    bool started_ = false;
};

}  // namespace zaudec
