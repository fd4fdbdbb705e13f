// Which decoded samples of a track reach the output, by their index counted from the track's
// first decoded sample: with gapless playback, the encoder's delay plus the decoder's own (529
// samples, the latency of the Layer III filterbank and synthesis) are dropped at the start, and
// the padding less the decoder delay at the end.
#pragma once

#include <cstdint>
#include <limits>

#include "source/track_split.h"

namespace zau {

struct SampleSpan {
    int64_t begin = 0;
    int64_t end = std::numeric_limits<int64_t>::max();

    struct Part {
        int32_t first;
        int32_t last;
    };
    // The samples [first, last) of a frame of count samples whose first has the given index.
    Part part_of(int64_t index, int32_t count) const;
};

SampleSpan track_window(const Track& track, bool gapless);

// Samples the track gives at its own rate: its frames' samples within the window.
int64_t track_samples(const Track& track, bool gapless);

}  // namespace zau
