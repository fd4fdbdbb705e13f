// Which decoded samples reach the output, by their index counted from the stream's first
// sample: the encoder's info frame, delay and padding (gapless playback), and --start.
#pragma once

#include <cstdint>
#include <limits>

#include "zausource.h"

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

// The samples that carry the audio in a stream with the encoder's info: the info frame is
// dropped; with the encoder delay and padding, so are the encoder's delay plus the decoder's
// own (529 samples, the latency of the Layer III filterbank and synthesis) at the start and the
// padding less the decoder delay at the end. The whole stream without an info frame.
SampleWindow gapless_window(const ZauSourceEncoderInfo& info);

}  // namespace zaudec
