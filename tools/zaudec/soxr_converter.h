// libsoxr's resampler at its high quality (20-bit precision, linear phase, passband to 91% of
// the lower Nyquist frequency), 16-bit in and out without dither, on one thread: the same
// input always gives the same samples.
#pragma once

#include <vector>

#include "rate_converter.h"

typedef struct soxr* soxr_t;

namespace zaudec {

class SoxrConverter : public RateConverter {
public:
    SoxrConverter(int32_t rate, int32_t channels) : rate_(rate), channels_(channels) {}
    ~SoxrConverter() override;

    // A frame at another input rate than the one before ends the conversion of the earlier
    // frames (their tail comes first) and starts a new one.
    PcmBlock convert(AudioFrame* frame) override;
    PcmBlock drain() override;

private:
    void start(int32_t input_rate);
    void finish_current();
    // Runs the resampler over count input samples per channel (null: the end of the input),
    // appending its output to out_.
    void process(const int16_t* input, size_t count);

    const int32_t rate_;
    const int32_t channels_;
    int32_t input_rate_ = 0;
    soxr_t soxr_ = nullptr;
    std::vector<int16_t> out_;
    size_t out_frames_ = 0;
};

}  // namespace zaudec
