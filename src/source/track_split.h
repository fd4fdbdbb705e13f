// Where each walked frame belongs: tracks (an info frame met after audio starts one, as does a
// change of format), the frame's index in its track, and the points where the decoder must
// start afresh (a new format; with gapless playback, every new track, whose frames are then
// decoded as if the track stood alone).
#pragma once

#include <cstdint>
#include <vector>

#include "source/frame_walker.h"

namespace zau {

struct Track {
    int64_t offset = 0;   // the first frame's (its info frame's, when it has one)
    MpegHeader format{};  // of its frames
    bool has_info = false;
    XingInfo info;
    int64_t frames = 0;          // frames placed so far (with gapless playback, audio frames only)
    bool starts_segment = true;  // the decoder starts afresh at its first frame
};

struct Placement {
    bool deliver = false;      // the frame goes to the decoder
    bool new_segment = false;  // and the decoder starts afresh before it
    bool new_track = false;
    int32_t track = 0;
    int64_t index = 0;  // the frame's index in its track
};

class TrackSplit {
public:
    // gapless: info frames are not decoded and every track starts the decoder afresh; else
    // info frames are decoded as audio and only a change of format restarts it.
    explicit TrackSplit(bool gapless) : gapless_(gapless) {}

    Placement place(const WalkEvent& event);
    // Goes on with frame index of track, the tracks up to it being those of a walk of the
    // whole stream (a seek).
    void resume(const std::vector<Track>& known, int32_t track, int64_t index);
    const std::vector<Track>& tracks() const { return tracks_; }

private:
    void open_track(const WalkEvent& event, bool starts_segment);

    bool gapless_;
    std::vector<Track> tracks_;
};

}  // namespace zau
