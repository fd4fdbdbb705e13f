// Finding and walking the frames of an elementary stream by their headers alone.
#pragma once

#include <cstdint>
#include <vector>

#include "source/byte_run.h"
#include "source/mpeg_header.h"

namespace zau {

struct FrameChain {
    int64_t offset = 0;  // first header byte
    MpegHeader header{};
};

// The first offset in [from, limit) where frames follow each other: min_frames frames in a
// row with the same fixed header bits (fixed, or those of the first header when fixed is 0),
// or such frames up to the end of the data (ending there exactly, or a run of at least two
// whose last frame the end cuts). False when there is none.
bool find_frame_chain(BlockCursor& cursor, int64_t from, int64_t limit, uint32_t fixed, int32_t min_frames, FrameChain* chain);

// Every frame from the chain's first on, as the reader's frame walk takes them: of every track
// and format, damage passed over.
struct FrameIndex {
    std::vector<int64_t> offsets;  // first header byte of each complete frame
    int32_t samples_per_frame = 0;
    int32_t sampling_rate = 0;
    bool truncated = false;  // the data ends inside a frame
};

// False when reading fails.
bool build_frame_index(ByteRun& run, const FrameChain& first, FrameIndex* index);

}  // namespace zau
