// Which decoded samples of a container's stream reach the output, by their index counted from
// the stream's first sample (--start).
#pragma once

#include <cstdint>
#include <limits>

namespace zaudec {

struct SampleWindow {
    int64_t begin = 0;
    int64_t end = std::numeric_limits<int64_t>::max();

    struct Part {
        int32_t first;
        int32_t last;
    };
    // The samples [first, last) of a frame of count samples whose first has the given index.
    Part part_of(int64_t index, int32_t count) const;
};

}  // namespace zaudec
