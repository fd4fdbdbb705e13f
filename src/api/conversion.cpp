// Linear-interpolation sample-rate conversion of the stream's frame, in place, carried from
// frame to frame so that successive frames are resampled as one continuous signal.
#include <cstring>

#include "api/api_call.h"

namespace zau {

namespace {

constexpr int32_t kMaxTargetRate = 48000;
constexpr int32_t kBufferValues = ZAU_FRAME_BUFFER_BYTES / 2;

// a + (b - a) * f in double precision, truncated toward zero: a value between a and b.
inline int16_t interpolate(int32_t a, int32_t b, float f) {
    return static_cast<int16_t>(static_cast<int32_t>(a + static_cast<double>(b - a) * f));
}

// Refusals, each leaving the stream and the frame as they were: a frame other than the
// stream's own (only the stream's buffer is known to hold 61440 bytes, and the counts of one
// record would not describe the samples of another; such a record is not read); a run without
// a target rate (no zauInitAudioFrameConversion yet); a negative source rate; a channel count
// other than 1 or 2; a sample count below 0 or claiming more values than the buffer holds.
bool convertible(const AudioStream* stream, const AudioFrame* frame) {
    if (frame != &stream->frame) return false;
    const int32_t nch = frame->nch;
    const int32_t n = frame->sample_count;
    return stream->conv_target_rate >= 1.0f && frame->sampling_rate > 0 && (nch == 1 || nch == 2) && n >= 0 &&
           n <= kBufferValues / nch;
}

// Calls at(k, f) for every output instant of a frame of n samples, starting from phase p and
// stepping by step: the instant lies between input samples k and k + 1 at fraction f, where
// k = -1 stands for the carried last sample of the previous frame. Stores the position after
// the last instant in end; stops early, returning false, when at answers false.
template <class At>
bool walk_instants(double p, float step, int32_t n, At at, double* end) {
    // Between the carry and this frame's first sample. A stored phase rounded to exactly -1
    // stands on the carry itself, so -1 belongs here too.
    while (p >= -1.0 && p < 0.0) {
        if (!at(-1, static_cast<float>(p + 1.0))) return false;
        p = static_cast<float>(p + step);
    }
    while (p <= n - 1) {
        const int32_t k = static_cast<int32_t>(p);
        if (!at(k, static_cast<float>(p - k))) return false;
        p += step;
    }
    *end = p;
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
        // Counted first, so that an output beyond the buffer is refused before anything is written.
        int32_t values = 0;
        double end = 0.0;
        const auto fits = [&](int32_t, float) { return (values += nch) <= kBufferValues; };
        if (!walk_instants(stream->conv_phase, step, n, fits, &end)) return ZAU_ERR_INVALID_ARGUMENT;

        // Output may run ahead of input in the same buffer, so every value is read from a copy,
        // one sample longer than the frame so that an instant on its last sample reads in bounds.
        int16_t* x = stream->conv_input;
        std::memcpy(x, stream->pcm_buffer, sizeof(int16_t) * static_cast<size_t>(n * nch));
        std::memcpy(x + n * nch, x + (n - 1) * nch, sizeof(int16_t) * static_cast<size_t>(nch));
        int16_t* out = stream->pcm_buffer;
        const int16_t* carry = stream->conv_carry;
        const auto write = [&](int32_t k, float f) {
            const int16_t* a = k < 0 ? carry : x + k * nch;
            const int16_t* b = x + (k + 1) * nch;
            for (int32_t j = 0; j < nch; ++j) *out++ = interpolate(a[j], b[j], f);
            return true;
        };
        walk_instants(stream->conv_phase, step, n, write, &end);
        for (int32_t j = 0; j < nch; ++j) stream->conv_carry[j] = x[(n - 1) * nch + j];
        stream->conv_phase = static_cast<float>(end - n);
        frame->sample_count = values / nch;
    }
    stream->conv_source_rate = source_rate;
    frame->sampling_rate = static_cast<int32_t>(stream->conv_target_rate);
    frame->pcm = stream->pcm_buffer;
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
