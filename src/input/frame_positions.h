// The positions of the frames accepted since the last reset, reaching deeper than the ten
// entries of the public FrameHistory, so that the bit reservoir can be followed back over every
// frame it crosses. The window keeps the ring beside its public record, and shifts and empties
// it together with the FrameHistory.
#pragma once

#include <cstdint>

namespace zau {

// A reservoir reaches back at most 255 bytes (lower sampling frequencies; 511 in MPEG-1 over
// frames of at least 58 bytes of main data), and every valid Layer III frame has a byte of main
// data or more, so it crosses at most 255 earlier frames. Frames are at least a header and the
// shortest side information (13 bytes) apart, so 256 frames also reach further back than the
// window's 2048 history bytes. A power of two, so that indices are masked.
constexpr int32_t kFramePositionDepth = 256;

struct FramePositions {
    int32_t header_pos[kFramePositionDepth];  // first header byte, from data_start
    int32_t span[kFramePositionDepth];        // header, CRC and side information bytes; 0: no frame
    int32_t newest;                           // index of the current frame
};

// The index of the frame `back` frames before the current one (0: the current frame).
inline int32_t frame_index(const FramePositions* frames, int32_t back) {
    return (frames->newest - back) & (kFramePositionDepth - 1);
}

inline void frame_positions_push(FramePositions* frames, int32_t header_pos, int32_t span) {
    frames->newest = (frames->newest + 1) & (kFramePositionDepth - 1);
    frames->header_pos[frames->newest] = header_pos;
    frames->span[frames->newest] = span;
}

}  // namespace zau
