// The AudioSource that a reader's decoder reads: the frames of the walk, and nothing else (no
// tags, no damage, with gapless playback no info frames), with a record of each frame handed
// over. At the start of a segment (a track decoded as if it stood alone, or a new format) it
// delivers nothing until the reader has restarted the decoder, so that the decoder's last
// frames before it are complete.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "source/forward_bytes.h"
#include "source/frame_walker.h"
#include "source/source_object.h"
#include "source/track_split.h"
#include "zausource.h"

namespace zau {

struct FrameRecord {
    int32_t track = 0;
    int64_t index = 0;  // in its track
    int64_t offset = 0;
};

class FrameFeed final : public ZauSource {
public:
    FrameFeed(ForwardInput& input, int64_t start, bool gapless);

    // Walks up to the first frame for the decoder (kept for the first read). False when
    // reading fails or there is none.
    bool prime();
    const MpegHeader& first_format() const { return first_format_; }
    // Damage refused as MPEG-2.5 was met (to tell why a stream without frames has none).
    bool met_unsupported() const { return met_unsupported_; }

    // The next frame starts a segment: the decoder has had every frame before it.
    bool segment_waiting() const { return waiting_; }
    // The reader has made a fresh decoder: the waiting segment may come.
    void open_segment();
    // Goes on at frame index of track, at offset (inputs that can seek). False when the input
    // cannot move there.
    bool resume_at(int64_t offset, const std::vector<Track>& tracks, int32_t track, int64_t index);
    // The record of the oldest frame handed over and not yet taken: the decoder gives one frame
    // for each, in turn.
    bool take_record(FrameRecord* record);
    // Drops the records left at the end of a segment, frames the decoder gave nothing for
    // (damaged main data can make it read on over the frames after it): how many there were,
    // and the first in *first.
    int64_t drop_records(FrameRecord* first);
    const std::vector<Track>& tracks() const { return split_.tracks(); }
    // Events noted on the walk, each with the count of frames handed over before it.
    struct Noted {
        uint64_t frames_before;
        ZauReaderEvent event;
    };
    std::deque<Noted>& events() { return events_; }
    bool failed() const { return bytes_.failed(); }
    std::string failure() const { return bytes_.failure(); }
    // Bytes walked so far.
    int64_t walked() const { return walker_.offset(); }

    void read(InputWindow* window, int32_t* count) override;
    int32_t stream_list(StreamList* list) override;
    int32_t abs_position(int32_t offset, AbsPosition* out) override;
    int32_t move_to_abs(const AbsPosition& position) override;
    int32_t rate_position(int32_t offset, RatePosition* out) override;
    int32_t move_to_rate(const RatePosition& position) override;
    int32_t time_position(int32_t offset, double* seconds) override;
    int32_t move_to_time(double seconds) override;
    int32_t get_property(int32_t property, int32_t* value) override;
    int32_t set_property(int32_t property, int32_t* value) override;
    int32_t edit_time_position(int32_t* offset, double* seconds) override;
    const char* format_name() const override { return "MPEG audio"; }
    int32_t stream_count() const override { return 1; }
    bool stream_info(int32_t index, ZauSourceStreamInfo* info) const override;
    void progress(int64_t* position, int64_t* size) const override;

private:
    // Walks to the next frame for the decoder, noting damage, tracks and format changes on the
    // way; false at the end of the data or when reading fails.
    bool walk_to_frame();
    void note(const WalkEvent& event, const Placement& placement);

    Lookahead bytes_;
    FrameWalker walker_;
    TrackSplit split_;
    WalkEvent pending_;
    Placement pending_place_;
    bool has_pending_ = false;
    bool restart_before_ = false;  // a segment starts before the pending frame
    bool waiting_ = false;
    bool delivered_any_ = false;
    bool met_unsupported_ = false;
    MpegHeader first_format_{};
    MpegHeader last_format_{};
    int64_t chunk_offset_ = 0;  // where the bytes delivered last begin
    int32_t bitrate_ = 0;
    std::deque<FrameRecord> records_;
    std::deque<Noted> events_;
    uint64_t delivered_ = 0;
};

// Frames a damaged region of bytes held, estimated from the frame length of a format.
int64_t frames_in(int64_t bytes, const MpegHeader& format);

}  // namespace zau
