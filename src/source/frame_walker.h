// The frames of an elementary stream one after the other, as the reader decodes them: every
// frame is taken, info frames are told apart, tags between them are passed over, and what is
// neither is damage. A frame of another format (sampling rate, channel count, layer, version)
// is taken as a new format only when the frame after it confirms it; a lone one is damage, as
// is every MPEG-2.5 frame (the decoder refuses them).
#pragma once

#include <cstdint>
#include <vector>

#include "source/forward_bytes.h"
#include "source/mpeg_header.h"
#include "source/xing_info.h"

namespace zau {

enum class WalkKind { Frame, InfoFrame, Tag, Damage, End };

enum class DamageKind {
    Skipped,      // bytes that hold no frame
    FalseFrame,   // a lone header of another format, and what followed it up to the next frame
    Unsupported,  // MPEG-2.5 frames
    Cut           // the data ends inside a frame: a whole header is decoded completed with
                  // zeros (and reported with the Frame event's missing bytes), else dropped
};

struct WalkEvent {
    WalkKind kind = WalkKind::End;
    int64_t offset = 0;
    int64_t bytes = 0;
    MpegHeader header{};      // Frame, InfoFrame; Cut: the cut frame's header when it has one
    bool new_format = false;  // Frame, InfoFrame: the format differs from the frame's before
    DamageKind damage = DamageKind::Skipped;
    XingInfo info;                  // InfoFrame
    const uint8_t* data = nullptr;  // Frame, InfoFrame: the frame's bytes, valid until the next step
    int64_t missing = 0;            // Frame: bytes the end of the data cut off, given as zeros in data
    bool repaired = false;          // Frame: its damaged header was rebuilt from the frame before
    bool own_copy = false;          // data is the walker's copy (a cut or repaired frame)
};

class FrameWalker {
public:
    FrameWalker(Lookahead& bytes, int64_t start) : bytes_(bytes), offset_(start) {}

    // Goes on at offset, a frame of the given format (after a seek).
    void resume(int64_t offset, const MpegHeader& format);
    // The next event; false when reading fails.
    bool next(WalkEvent* event);
    int64_t offset() const { return offset_; }

private:
    bool frame_event(const MpegHeader& h, bool new_format, WalkEvent* event);
    // Where a frame of the current format is due but its header is damaged: a header of that
    // format (the frame before's, with the damaged header's bit rate or else the frame before's,
    // and a padding that make the frame end where the next frame of the format starts) rebuilt
    // in a copy of the frame. False when none fits.
    bool repair_frame(WalkEvent* event);
    // The first offset from from on where a tag, a frame of the current format followed by
    // another, or three frames of one other format start; the end of the data when none does.
    int64_t resync(int64_t from);
    // Whether frames start at offset: two of the current format, new_format_frames of another,
    // three (or up to the end) before any format is known.
    bool starts_stream(int64_t offset, int32_t new_format_frames);

    Lookahead& bytes_;
    int64_t offset_;
    bool has_format_ = false;
    uint32_t key_ = 0;
    std::vector<uint8_t> copy_;    // a cut frame completed with zeros, or a repaired one
    uint8_t last_header_[4] = {};  // of the last frame taken (when has_format_ and not resumed)
    bool has_last_header_ = false;
};

}  // namespace zau
