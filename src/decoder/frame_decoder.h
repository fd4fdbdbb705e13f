// Frame synchronisation and header acceptance.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

// The frame sync state: the current frame's header with the latch, and what the search keeps
// from one frame to the next.
struct FrameSync {
    FrameHeader header;
    // Skipping a free-format frame: active from a free-format header that matches a latch that
    // no mismatch has replaced since set-up, reset or the last accepted frame (latch_replaced),
    // for the bytes of the budget.
    int32_t free_format_active;
    int32_t free_format_budget;
    int32_t latch_replaced;
    // After an MPEG-2.5 header refused with -14, the next call starts refused_skip bytes after
    // it (0: right after the header, or to its frame's end) instead of where the previous frame
    // ended. A refused header that latched itself leaves its latch weak (weak_latch, 0 for
    // none): a candidate that does not match it is tried as a latch at once, and rejecting a
    // tried latch returns to the weak one, until a frame is accepted.
    int32_t refused_pending;
    int32_t refused_skip;
    uint32_t weak_latch;
};

// No frames counted, no skip or refusal pending: the next search starts with a sync.
void frame_sync_reset(FrameSync& sync);

// Finds and accepts the next frame and records it in the window's history: 0, or -14 for a
// frame of 2048 bytes or more. Every parsed candidate sets the frame's nch, bitrate and
// sampling_rate and the stream's header rate. Escapes with -20 when the source runs dry and
// with -14 for an MPEG-2.5 header.
int32_t find_frame(FrameSync& sync, InputWindow* window, AudioFrame& frame, int32_t& header_rate);

// Bytes after the header that the bit reader takes of the accepted frame: its side information
// in Layer III (the main data comes through the reservoir), its whole payload else.
int32_t frame_payload_bytes(const FrameHeader& header, const InputWindow* window);

}  // namespace zau
