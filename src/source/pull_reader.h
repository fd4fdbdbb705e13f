// The object behind a ZauReader: the library's decoder over a frame feed, the tracks' windows,
// conversion to the output's format, seeking by output sample, and the events for the host.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "source/forward_bytes.h"
#include "source/frame_feed.h"
#include "source/rate_converter.h"
#include "source/track_split.h"
#include "zausource.h"

namespace zau {

class PullReader {
public:
    // input reads run (null for a stream); origin: the offset of the run's first byte in the
    // file, for the offsets reported.
    PullReader(std::unique_ptr<ByteRun> run, std::unique_ptr<ForwardInput> input, int64_t origin, bool gapless);
    ~PullReader();
    PullReader(const PullReader&) = delete;
    PullReader& operator=(const PullReader&) = delete;

    // Finds the first frame and sets up the decoder; false with the reason in *error.
    bool open(ZauSourceError* error);

    int32_t sampling_rate() const { return out_rate_; }
    int32_t channels() const { return out_channels_; }
    bool set_rate(int32_t rate, bool band_limited);
    int64_t read(int16_t* samples, int64_t count);
    int32_t seek(int64_t position);
    int64_t tell() const { return position_; }
    bool seekable() const { return run_ != nullptr; }
    int32_t scan(ZauReaderScan* scan);
    bool track(int32_t index, ZauReaderTrack* track) const;
    bool next_event(ZauReaderEvent* event);
    void progress(int64_t* position, int64_t* size) const;
    int32_t last_error(ZauSourceError* error) const { return feed_.last_error(error); }

private:
    struct ScanFrame {
        int64_t offset;
        int32_t track;
        int32_t bytes;
        int64_t index;
    };

    // Decodes one more frame into the buffer; false at the end.
    bool decode_more();
    bool decode_frame();
    // A damage event for frames handed to the decoder that it gave no samples for.
    void note_lost(int64_t frames, int32_t track, int64_t offset);
    void put(AudioFrame* frame, const FrameRecord& record);
    // The converter's held samples to the output; the converted signal ends there.
    void flush_converter();
    // The output samples of a track at the output's rate.
    int64_t output_samples(const Track& track) const;
    int32_t seek_forward(int64_t position);
    int32_t seek_scanned(int64_t position);
    // A fresh decoder over the feed (at the start of a segment or after a seek: its search for
    // frames keeps nothing of the frames before). 0 or the library's code.
    int32_t create_decoder();
    // Gives the events whose frames before are all decoded their output position.
    void place_events();

    std::unique_ptr<ByteRun> run_;
    std::unique_ptr<ForwardInput> input_;
    const int64_t origin_;
    const bool gapless_;
    FrameFeed feed_;
    AudioStream* stream_ = nullptr;
    int32_t out_rate_ = 0;
    int32_t out_channels_ = 0;
    // Converts the frames of another rate than the output's, until a frame of another rate.
    std::unique_ptr<RateConverter> converter_;
    int32_t converter_rate_ = 0;
    bool band_limited_ = true;
    std::vector<int16_t> scratch_;  // a frame's samples in the output's channels, to convert
    bool ended_ = false;
    int32_t failures_in_row_ = 0;
    uint64_t taken_ = 0;                 // frames of the feed decoded (or refused)
    std::deque<ZauReaderEvent> placed_;  // events with their position, not yet taken
    std::vector<int16_t> buffer_;        // decoded output not yet read
    size_t buffer_read_ = 0;             // values of buffer_ already read
    int64_t position_ = 0;               // output samples per channel read or moved past
    bool started_ = false;               // read or seek called
    // After a seek: the decoded samples before this one of this track are dropped.
    int32_t skip_track_ = 0;
    int64_t skip_index_ = 0;

    bool scanned_ = false;
    std::vector<Track> scan_tracks_;
    std::vector<ScanFrame> scan_frames_;
    ZauReaderScan totals_{};
};

}  // namespace zau
