// Linear-interpolation sample-rate conversion of the stream's frame, in place, carried from
// frame to frame so that successive frames are resampled as one continuous signal.
#include <cstring>

#include "api/api_call.h"

namespace zau {

namespace {

constexpr int32_t kMaxTargetRate = 48000;
constexpr int32_t kBufferValues = ZAU_FRAME_BUFFER_BYTES / 2;
// The largest frame the decoder delivers: 1152 samples of two channels.
constexpr int32_t kMaxInputValues = 2 * 1152;

// a + (b - a) * f in double precision, truncated toward zero: a value between a and b.
inline int16_t interpolate(int32_t a, int32_t b, float f) {
    return static_cast<int16_t>(static_cast<int32_t>(a + static_cast<double>(b - a) * f));
}

// Refusals, each leaving the stream and the frame as they were: a frame other than the
// stream's own (only the stream's buffer is known to hold 61440 bytes, and the counts of one
// record would not describe the samples of another); a run without a target rate (no
// zauInitAudioFrameConversion yet); a negative source rate; a channel count other than 1 or
// 2; a sample count below 0 or above the largest decoded frame (the input is read from a copy
// of that size, and only a frame converted already holds more).
bool convertible(const AudioStream* stream, const AudioFrame* frame) {
    const int32_t nch = frame->nch;
    const int32_t n = frame->sample_count;
    return frame == &stream->frame && stream->conv_target_rate >= 1.0f && frame->sampling_rate > 0 &&
           (nch == 1 || nch == 2) && n >= 0 && n <= kMaxInputValues / nch;
}

// The output instants of one frame over the input copy x (n + 1 samples per channel, the last
// repeating sample n - 1 so that a position of exactly n - 1 reads in bounds). False when the
// output would not fit the buffer: the converter state is then untouched, the buffer is not.
bool resample(AudioStream* stream, AudioFrame* frame, const int16_t* x, int32_t n, float step) {
    const int32_t nch = frame->nch;
    int16_t* out = stream->frame.pcm;
    int32_t written = 0;
    double p = stream->conv_phase;
    // Between the previous frame's last sample (the carry) and this frame's first. A stored
    // phase rounded to exactly -1 stands on the carry itself, so -1 belongs here too.
    while (p >= -1.0 && p < 0.0) {
        if (written + nch > kBufferValues) return false;
        const float f = static_cast<float>(p + 1.0);
        for (int32_t j = 0; j < nch; ++j) out[written++] = interpolate(stream->conv_carry[j], x[j], f);
        p = static_cast<float>(p + step);
    }
    while (p <= n - 1) {
        if (written + nch > kBufferValues) return false;
        const int32_t k = static_cast<int32_t>(p);
        const float f = static_cast<float>(p - k);
        const int16_t* at = x + k * nch;
        for (int32_t j = 0; j < nch; ++j) out[written++] = interpolate(at[j], at[j + nch], f);
        p += step;
    }
    for (int32_t j = 0; j < nch; ++j) stream->conv_carry[j] = x[(n - 1) * nch + j];
    stream->conv_phase = static_cast<float>(p - n);
    frame->sample_count = written / nch;
    return true;
}

int32_t convert_frame(AudioStream* stream, AudioFrame* frame) {
    if (!frame) return ZAU_ERR_INVALID_ARGUMENT;
    if (stream->frame.sampling_rate == 0) return ZAU_ERR_NO_DATA_YET;
    if (!convertible(stream, frame)) return ZAU_ERR_INVALID_ARGUMENT;
    const int32_t nch = frame->nch;
    const int32_t n = frame->sample_count;
    const float source_rate = static_cast<float>(frame->sampling_rate);
    const float step = source_rate / stream->conv_target_rate;
    // An empty frame converts to an empty frame; the phase and the carry wait for samples.
    if (n > 0) {
        // Output may run ahead of input in the same buffer, so every value is read from a copy.
        int16_t x[kMaxInputValues + 2];
        const size_t bytes = sizeof(int16_t) * static_cast<size_t>(n * nch);
        std::memcpy(x, stream->frame.pcm, bytes);
        std::memcpy(x + n * nch, x + (n - 1) * nch, sizeof(int16_t) * static_cast<size_t>(nch));
        if (!resample(stream, frame, x, n, step)) {
            std::memcpy(stream->frame.pcm, x, bytes);
            return ZAU_ERR_INVALID_ARGUMENT;
        }
    }
    stream->conv_source_rate = source_rate;
    frame->sampling_rate = static_cast<int32_t>(stream->conv_target_rate);
    return 0;
}

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauInitAudioFrameConversion(AudioStream* stream, int32_t target_rate) {
    return stream_call_unmapped(stream, HandleCheck::Idle, [&]() -> int32_t {
        if (target_rate < 1 || target_rate > kMaxTargetRate) return ZAU_ERR_INVALID_ARGUMENT;
        stream->conv_phase = 0.0f;
        stream->conv_source_rate = static_cast<float>(stream->frame.sampling_rate);
        stream->conv_target_rate = static_cast<float>(target_rate);
        return 0;
    });
}

ZAU_API int32_t ZAU_CALL zauConvertAudioFrame(AudioStream* stream, AudioFrame* frame) {
    return stream_call_unmapped(stream, HandleCheck::Idle, [&] { return convert_frame(stream, frame); });
}

}  // extern "C"
