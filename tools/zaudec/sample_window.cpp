/*
 * Cuts a frame to the window: with begin at 1000, 1152 samples from index 0 give [1000, 1152).
 */
#include "sample_window.h"

#include <algorithm>

namespace zaudec {

SampleWindow::Part SampleWindow::part_of(int64_t index, int32_t count) const {
    const int64_t first = std::clamp<int64_t>(begin - index, 0, count);
    const int64_t last = std::clamp<int64_t>(end - index, first, count);
    return Part{static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

}  // namespace zaudec
