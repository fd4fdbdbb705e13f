// Following frames from header to header over any byte cursor that offers at(offset, count)
// and at_end(offset): a run of them decides whether an offset starts a stream of frames.
#pragma once

#include <cstdint>

#include "source/mpeg_header.h"

namespace zau {

enum class ChainEnd { Enough, Broken, EndOfData, Cut };

struct ChainRun {
    int32_t frames = 0;
    ChainEnd end = ChainEnd::Broken;
};

// The header bits that one stream keeps from frame to frame, with the channel count.
inline uint32_t format_key(const MpegHeader& h) { return h.fixed | (h.channels == 1 ? 1u : 0u); }

// Frames in a row from offset whose format key is key, up to max_frames.
template <class Cursor>
ChainRun follow_chain(Cursor& cursor, int64_t offset, uint32_t key, int32_t max_frames, bool with_channels) {
    ChainRun run;
    while (run.frames < max_frames) {
        if (cursor.at_end(offset)) {
            run.end = ChainEnd::EndOfData;
            return run;
        }
        const uint8_t* p = cursor.at(offset, 4);
        if (!p) {
            const uint8_t* b = cursor.at(offset, 1);
            run.end = b && *b == 0xFF ? ChainEnd::Cut : ChainEnd::Broken;
            return run;
        }
        MpegHeader h;
        if (!parse_mpeg_header(p, &h) || (with_channels ? format_key(h) : h.fixed) != key) {
            run.end = ChainEnd::Broken;
            return run;
        }
        if (!cursor.at(offset + h.frame_bytes - 1, 1)) {
            run.end = ChainEnd::Cut;
            return run;
        }
        ++run.frames;
        offset += h.frame_bytes;
    }
    run.end = ChainEnd::Enough;
    return run;
}

// A chain that shows a stream: max_frames in a row, or fewer that end the data exactly, or a
// run of at least two whose last frame the end cuts.
inline bool chain_accepted(const ChainRun& run) {
    switch (run.end) {
        case ChainEnd::Enough: return true;
        case ChainEnd::EndOfData: return run.frames >= 1;
        case ChainEnd::Cut: return run.frames >= 2;
        default: return false;
    }
}

}  // namespace zau
