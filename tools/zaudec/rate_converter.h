// --rate: the decoded frames at another sampling rate, converted as one continuous signal,
// by libsoxr (band-limited: nothing above the new Nyquist frequency folds back) or by the
// library's own linear interpolation.
#pragma once

#include <cstdint>
#include <memory>

#include "options.h"
#include "zauam6.h"

namespace zaudec {

// Interleaved samples, valid until the converter's next call.
struct PcmBlock {
    const int16_t* samples = nullptr;
    int32_t frames = 0;  // samples per channel
};

class RateConverter {
public:
    // A converter to rate for the frames of the stream, with channels channels each.
    static std::unique_ptr<RateConverter> make(Resampler kind, AudioStream* stream, int32_t rate, int32_t channels);
    virtual ~RateConverter() = default;

    // The frame's samples at the output rate (the frame may be changed). Throws DecodeError.
    virtual PcmBlock convert(AudioFrame* frame) = 0;
    // What the converter still holds once the last frame has been given. Throws DecodeError.
    virtual PcmBlock drain() = 0;
};

}  // namespace zaudec
