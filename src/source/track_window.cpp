/*
 * Turns an info frame's delay and padding into a span of sample indices, which part_of() applies
 * to one frame and track_samples() to the whole track.
 */
#include "source/track_window.h"

#include <algorithm>

namespace zau {

namespace {
constexpr int64_t kDecoderDelay = 529;
}

SampleSpan::Part SampleSpan::part_of(int64_t index, int32_t count) const {
    // With begin 1105, a frame of 1152 samples at index 0 keeps [1105, 1152); one wholly outside
    // gets first == last.
    const int64_t first = std::clamp<int64_t>(begin - index, 0, count);
    const int64_t last = std::clamp<int64_t>(end - index, first, count);
    return Part{static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

SampleSpan track_window(const Track& track, bool gapless) {
    SampleSpan span;
    const XingInfo& info = track.info;
    if (!gapless || !track.has_info || info.encoder_delay < 0 || info.encoder_padding < 0 || info.frames <= 0) return span;
    const int64_t frame = track.format.samples;
    span.begin = info.encoder_delay + kDecoderDelay;
    // Delay 576, padding 1000 and 100 frames of 1152 give 1105 to 114729; max() leaves the span
    // empty when the trims exceed the audio.
    span.end = std::max(span.begin, static_cast<int64_t>(info.frames) * frame - info.encoder_padding + kDecoderDelay);
    return span;
}

int64_t track_samples(const Track& track, bool gapless) {
    const SampleSpan span = track_window(track, gapless);
    const int64_t decoded = track.frames * track.format.samples;
    return std::max<int64_t>(0, std::min(decoded, span.end) - std::min(decoded, span.begin));
}

}  // namespace zau
