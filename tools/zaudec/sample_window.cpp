#include "sample_window.h"

#include <algorithm>

namespace zaudec {

namespace {
constexpr int64_t kDecoderDelay = 529;
}

SampleWindow::Part SampleWindow::part_of(int64_t index, int32_t count) const {
    const int64_t first = std::clamp<int64_t>(begin - index, 0, count);
    const int64_t last = std::clamp<int64_t>(end - index, first, count);
    return Part{static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

SampleWindow gapless_window(const ZauSourceEncoderInfo& info) {
    SampleWindow window;
    if (!info.info_frame) return window;
    const int64_t frame = info.samples_per_frame;
    window.begin = frame;
    if (info.encoder_delay < 0 || info.encoder_padding < 0 || info.frames <= 0) return window;
    window.begin += info.encoder_delay + kDecoderDelay;
    window.end = frame + static_cast<int64_t>(info.frames) * frame - info.encoder_padding + kDecoderDelay;
    window.end = std::max(window.end, window.begin);
    return window;
}

}  // namespace zaudec
