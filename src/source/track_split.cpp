/*
 * Assigns walked frames to tracks, with place() working on the last entry of tracks_, so events
 * must come in stream order unless resume() first rebuilds that list for a new position.
 */
#include "source/track_split.h"

namespace zau {

void TrackSplit::open_track(const WalkEvent& event, bool starts_segment) {
    Track track;
    track.offset = event.offset;
    track.format = event.header;
    track.starts_segment = starts_segment;
    tracks_.push_back(track);
}

Placement TrackSplit::place(const WalkEvent& event) {
    Placement placement;
    const bool frame = event.kind == WalkKind::Frame;
    const bool info = event.kind == WalkKind::InfoFrame;
    if (!frame && !info) return placement;
    const bool after_audio = !tracks_.empty() && tracks_.back().frames > 0;
    if (tracks_.empty()) {
        open_track(event, true);
        placement.new_track = true;
        placement.new_segment = true;
    } else if (event.new_format || (info && after_audio)) {
        open_track(event, event.new_format || gapless_);
        placement.new_track = true;
        placement.new_segment = tracks_.back().starts_segment;
    }
    Track& track = tracks_.back();
    placement.track = static_cast<int32_t>(tracks_.size()) - 1;
    // Only an info frame ahead of the track's other frames fills in info; a repeat leaves the
    // first one's values.
    if (info && !track.has_info && track.frames == 0) {
        track.has_info = true;
        track.info = event.info;
    }
    // With gapless playback an info frame carries no audio; a second one before any audio is
    // passed over the same way.
    if (info && gapless_) return placement;
    placement.deliver = true;
    placement.index = track.frames++;
    return placement;
}

void TrackSplit::resume(const std::vector<Track>& known, int32_t track, int64_t index) {
    // The copied frame count is the one known holds, so it is set back to index for the next
    // place(); track must be a valid position in known.
    tracks_.assign(known.begin(), known.begin() + track + 1);
    tracks_.back().frames = index;
}

}  // namespace zau
