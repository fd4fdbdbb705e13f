/*
 * Delivers decoded audio as one row of 16-bit samples with a fixed rate and channel count. read
 * calls decode_more until buffer_ holds enough; put cuts each frame to its track's window and
 * converts it on the way there. The feed's records are taken in step with the decoder's results,
 * which ties samples, losses and events to their tracks. Seeking in a run uses the frame list of a
 * scan and restarts feed and decoder a little before the target, while a stream can only read on.
 * open has to succeed first, and set_rate comes before any read or seek.
 */
#include "source/pull_reader.h"

#include <algorithm>
#include <cstring>

#include "source/rate_converter.h"
#include "source/track_window.h"

namespace zau {

namespace {

// Decoding starts this many bytes of frames (and at least two frames) before a seek's frame and
// drops what comes before it, so that the Layer III bit reservoir (at most 511 bytes back) and
// the filter state are those of a decoding from the start.
constexpr int64_t kPrerollBytes = 2048;
constexpr int64_t kPrerollFrames = 2;
// Refusals in a row after which the decoder is taken to have nothing more to give.
constexpr int32_t kMaxFailuresInRow = 64;
constexpr int32_t kMaxRate = 48000;

}  // namespace

// Members are initialized in the order of their declaration, so input_ is set when feed_ binds to
// it. They are destroyed in reverse, so the feed goes before what it reads.
PullReader::PullReader(std::unique_ptr<ByteRun> run, std::unique_ptr<ForwardInput> input, int64_t origin, bool gapless)
    : run_(std::move(run)), input_(std::move(input)), origin_(origin), gapless_(gapless), feed_(*input_, 0, gapless) {}

bool PullReader::set_rate(int32_t rate, bool band_limited) {
    if (started_ || rate < 1 || rate > kMaxRate) return false;
    out_rate_ = rate;
    band_limited_ = band_limited;
    // A scan counts samples at the output's rate, so its totals are stale once the rate changes.
    scanned_ = false;
    return true;
}

PullReader::~PullReader() {
    // The decoder reads through feed_, so it goes before the members do.
    if (stream_) zauDestroyAudioStream(stream_);
}

bool PullReader::open(ZauSourceError* error) {
    if (!feed_.prime()) {
        if (feed_.failed()) {
            set_error(error, ZAUSOURCE_ERR_READ, "read error: " + feed_.failure());
        } else if (feed_.met_unsupported()) {
            set_error(error, ZAUSOURCE_ERR_UNSUPPORTED, "unsupported stream: MPEG-2.5");
        } else {
            set_error(error, ZAUSOURCE_ERR_NO_AUDIO, "no MPEG audio stream found");
        }
        return false;
    }
    // The first frame's format becomes the output's; put converts later frames that differ.
    out_rate_ = feed_.first_format().sampling_rate;
    out_channels_ = feed_.first_format().channels;
    const int32_t created = create_decoder();
    if (created != 0) {
        set_error(error, ZAUSOURCE_ERR_READ, "cannot set up the decoder (code " + std::to_string(created) + ")");
        return false;
    }
    return true;
}

int32_t PullReader::create_decoder() {
    // stream_ is null whenever no decoder could be made, which stops decode_frame and keeps the
    // destructor from freeing the old one again.
    if (stream_) zauDestroyAudioStream(stream_);
    stream_ = nullptr;
    const int32_t created = zauCreateAudioStream(&stream_, zausource_audio(&feed_));
    if (created != 0) stream_ = nullptr;
    return created;
}

// The division rounds down: 1152 samples at 44100 Hz become 1253 at 48000 Hz.
int64_t PullReader::output_samples(const Track& track) const {
    const int64_t samples = track_samples(track, gapless_);
    if (track.format.sampling_rate == out_rate_) return samples;
    return samples * out_rate_ / track.format.sampling_rate;
}

// Positions are decoded samples counted from the track's start: record 3 of a track with 1152
// samples a frame begins at 3456. part holds the bounds, within this frame, of what lies in the
// window.
void PullReader::put(AudioFrame* frame, const FrameRecord& record) {
    const std::vector<Track>& tracks = feed_.tracks();
    if (record.track < skip_track_ || static_cast<size_t>(record.track) >= tracks.size() || frame->sample_count <= 0) return;
    const Track& track = tracks[static_cast<size_t>(record.track)];
    SampleSpan span = track_window(track, gapless_);
    // In the track that a seek landed in, the window opens no earlier than the sought sample,
    // which drops the preroll.
    if (record.track == skip_track_) span.begin = std::max(span.begin, skip_index_);
    const SampleSpan::Part part = span.part_of(record.index * track.format.samples, frame->sample_count);
    const int32_t count = part.last - part.first;
    if (count <= 0) return;
    const bool converted = frame->sampling_rate != out_rate_;
    // What the converter still holds comes before this frame, so it has to reach buffer_ first.
    if (!converted) flush_converter();
    if (converted && (!converter_ || converter_rate_ != frame->sampling_rate)) {
        flush_converter();
        converter_ = make_rate_converter(frame->sampling_rate, out_rate_, out_channels_, band_limited_);
        converter_rate_ = frame->sampling_rate;
        if (!converter_) return;
    }
    // The output's channels: mono to both, stereo to their mean.
    std::vector<int16_t>& mixed = converted ? scratch_ : buffer_;
    // scratch_ is filled anew for each frame, while buffer_ is appended to, as it may hold samples
    // not yet read.
    const size_t at = converted ? 0 : mixed.size();
    mixed.resize(at + static_cast<size_t>(count) * static_cast<size_t>(out_channels_));
    int16_t* out = mixed.data() + at;
    const int32_t nch = frame->nch;
    const int16_t* in = frame->pcm + static_cast<ptrdiff_t>(part.first) * nch;
    if (nch == out_channels_) {
        std::memcpy(out, in, static_cast<size_t>(count) * static_cast<size_t>(nch) * sizeof(int16_t));
    } else if (out_channels_ == 2) {
        for (int32_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    } else {
        // The sum is an int, so two full-scale samples do not overflow; 100 and 201 give 150.
        for (int32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
    }
    if (converted) converter_->push(scratch_.data(), count, &buffer_);
}

void PullReader::flush_converter() {
    if (converter_) converter_->flush(&buffer_);
    converter_.reset();
}

void PullReader::place_events() {
    std::deque<FrameFeed::Noted>& noted = feed_.events();
    // The position after everything decoded so far, read or not: with position_ 5000 and 2304
    // unread values in stereo it is 6152.
    const int64_t end = position_ + static_cast<int64_t>((buffer_.size() - buffer_read_) / static_cast<size_t>(out_channels_));
    // An event waits until the frames before it are taken. At the end no more will come, so the
    // rest are placed too.
    while (!noted.empty() && (noted.front().frames_before <= taken_ || ended_)) {
        ZauReaderEvent event = noted.front().event;
        event.offset += origin_;
        event.position = end;
        placed_.push_back(event);
        noted.pop_front();
    }
}

bool PullReader::decode_more() {
    // Events already due are placed before the next frame's samples move the end.
    place_events();
    const bool more = decode_frame();
    place_events();
    return more;
}

void PullReader::note_lost(int64_t frames, int32_t track, int64_t offset) {
    if (frames <= 0) return;
    ZauReaderEvent event{};
    event.kind = ZAUREADER_EVENT_DECODE_FAILED;
    event.frames_lost = frames;
    event.track = track;
    event.offset = offset;
    // The offset is still relative to the run; place_events adds origin_.
    feed_.events().push_back(FrameFeed::Noted{taken_, event});
}

// One step of the decoder: a frame, the end of its data, or a refused frame. True means that
// another call may give more, not that samples were added.
bool PullReader::decode_frame() {
    if (ended_ || !stream_) return false;
    AudioFrame* frame = nullptr;
    const int32_t result = zauGetNextAudioFrame(stream_, &frame);
    FrameRecord record;
    if (result == 0) {
        failures_in_row_ = 0;
        if (feed_.take_record(&record)) {
            ++taken_;
            put(frame, record);
        }
        return true;
    }
    if (result == ZAU_ERR_END_OF_DATA) {
        // Records still queued at the end belong to frames that gave no result, and are reported
        // as one loss.
        const int64_t dropped = feed_.drop_records(&record);
        note_lost(dropped, record.track, record.offset);
        flush_converter();
        // The end may be that of a segment only. The feed moves to the next one before a new
        // decoder is set over it; after a read error the output ends instead.
        if (feed_.segment_waiting() && !feed_.failed()) {
            feed_.open_segment();
            if (create_decoder() == 0) return true;
        }
        ended_ = true;
        return false;
    }
    // A frame the decoder refused: damage, and the decoder moves on past it.
    if (feed_.take_record(&record)) {
        ++taken_;
        note_lost(1, record.track, record.offset);
    }
    // A good frame resets the count, so only 64 refusals with none between them end the output.
    if (++failures_in_row_ >= kMaxFailuresInRow) ended_ = true;
    return !ended_;
}

int64_t PullReader::read(int16_t* samples, int64_t count) {
    if (!samples || count < 0) return ZAU_ERR_INVALID_ARGUMENT;
    started_ = true;
    count = std::min<int64_t>(count, ZAUREADER_MAX_READ);
    const size_t wanted = static_cast<size_t>(count) * static_cast<size_t>(out_channels_);
    while (buffer_.size() - buffer_read_ < wanted && decode_more()) {
    }
    const size_t values = std::min(wanted, buffer_.size() - buffer_read_);
    if (values > 0) std::memcpy(samples, buffer_.data() + buffer_read_, values * sizeof(int16_t));
    buffer_read_ += values;
    if (buffer_read_ == buffer_.size()) {
        buffer_.clear();
        buffer_read_ = 0;
    } else if (buffer_read_ > buffer_.size() / 2) {
        // Waiting until over half is read limits the copying: of 10000 values, at least 5001 are
        // read before the rest moves down.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_read_));
        buffer_read_ = 0;
    }
    const int64_t got = static_cast<int64_t>(values) / out_channels_;
    position_ += got;
    // Samples decoded before a read error are handed out first; the error shows once none are
    // left.
    if (got == 0 && feed_.failed()) return ZAU_ERR_FAILURE;
    return got;
}

// Reads and throws away up to the position. From 1000 to 10000 it asks for 4096, 4096 and 808
// samples if each read is met in full.
int32_t PullReader::seek_forward(int64_t position) {
    if (position < position_) return ZAU_ERR_NOT_OFFERED;
    std::vector<int16_t> scratch(4096 * static_cast<size_t>(out_channels_));
    while (position_ < position) {
        const int64_t got = read(scratch.data(), std::min<int64_t>(4096, position - position_));
        if (got < 0) return static_cast<int32_t>(got);
        // The data ended first: position_ stays at the end and the seek still succeeds.
        if (got == 0) break;
    }
    return 0;
}

int32_t PullReader::seek_scanned(int64_t position) {
    // The track that holds the position, and the position's decoded index in it.
    int64_t before = 0;
    size_t t = 0;
    for (; t < scan_tracks_.size(); ++t) {
        const int64_t samples = output_samples(scan_tracks_[t]);
        // A position on a border belongs to the later track: with tracks of 1000 and 500 samples,
        // 1000 is the start of the second and 1500 is past the end.
        if (position < before + samples) break;
        before += samples;
    }
    buffer_.clear();
    buffer_read_ = 0;
    if (t == scan_tracks_.size()) {
        position_ = before;
        ended_ = true;
        return 0;
    }
    const Track& track = scan_tracks_[t];
    int64_t local = position - before;
    // Back to the track's own rate: 48000 samples of a 48000 Hz output are 44100 in a 44100 Hz
    // track.
    if (track.format.sampling_rate != out_rate_) local = local * track.format.sampling_rate / out_rate_;
    const int64_t index = track_window(track, gapless_).begin + local;
    // The frame of that sample, then back by the preroll, but not past the start of its segment.
    size_t g = 0;
    while (g < scan_frames_.size() && scan_frames_[g].track < static_cast<int32_t>(t)) ++g;
    // From the track's first frame to the one with the sample: index 5000 at 1152 samples a frame
    // is 4 frames on, and put then drops that frame's first 392 samples.
    g = std::min(scan_frames_.size() - 1, g + static_cast<size_t>(index / track.format.samples));
    size_t segment_start = 0;
    // Tracks that do not start a segment are passed over, so the preroll may reach into the track
    // before.
    for (size_t k = g + 1; k-- > 0;) {
        const ScanFrame& f = scan_frames_[k];
        if (f.index == 0 && scan_tracks_[static_cast<size_t>(f.track)].starts_segment) {
            segment_start = k;
            break;
        }
    }
    size_t r = g;
    int64_t preroll = 0;  // bytes of the frames before the sought one (damage between them not counted)
    // With frames of 417 bytes this goes back 5 frames, to 2085 bytes; with 1440 bytes, 2 frames
    // are enough.
    while (r > segment_start && (g - r < static_cast<size_t>(kPrerollFrames) || preroll < kPrerollBytes)) {
        --r;
        preroll += scan_frames_[r].bytes;
    }
    // Held samples belong to the old position, so they are dropped and not flushed.
    converter_.reset();
    const ScanFrame& from = scan_frames_[r];
    // The feed has to stand at the preroll's first frame before the new decoder starts to read it.
    if (!feed_.resume_at(from.offset, scan_tracks_, from.track, from.index) || create_decoder() != 0) return ZAU_ERR_FAILURE;
    taken_ = 0;
    placed_.clear();
    skip_track_ = static_cast<int32_t>(t);
    skip_index_ = index;
    position_ = position;
    ended_ = false;
    failures_in_row_ = 0;
    return 0;
}

int32_t PullReader::seek(int64_t position) {
    if (position < 0) return ZAU_ERR_INVALID_ARGUMENT;
    started_ = true;
    if (!seekable()) return seek_forward(position);
    ZauReaderScan totals;
    const int32_t scanned = scan(&totals);
    if (scanned != 0) return scanned;
    if (scan_frames_.empty()) return 0;
    return seek_scanned(position);
}

// Walks the run with an input and a walker of its own, so that feed_ keeps its place between
// reads. The result is kept, and later calls and seeks reuse it.
int32_t PullReader::scan(ZauReaderScan* out) {
    if (!seekable()) return ZAU_ERR_NOT_OFFERED;
    if (!scanned_) {
        scan_frames_.clear();
        RunInput input(*run_);
        Lookahead bytes(input);
        FrameWalker walker(bytes, 0);
        TrackSplit split(gapless_);
        ZauReaderScan totals{};
        MpegHeader format{};
        WalkEvent event;
        while (walker.next(&event) && event.kind != WalkKind::End) {
            if (event.kind == WalkKind::Damage) {
                ++totals.damaged;
                // A cut frame counts as one; other damage is measured by its bytes and the format
                // of the last frame seen.
                totals.frames_lost += event.damage == DamageKind::Cut ? 1 : frames_in(event.bytes, format);
                continue;
            }
            const Placement placement = split.place(event);
            if (event.kind == WalkKind::Tag) continue;
            if (event.missing > 0 || event.repaired) ++totals.damaged;
            // Set before the test below, so that damage after an undelivered frame is measured by
            // that frame.
            format = event.header;
            if (!placement.deliver) continue;
            scan_frames_.push_back(ScanFrame{event.offset, placement.track, static_cast<int32_t>(event.bytes), placement.index});
            totals.bytes += event.bytes;
        }
        // The walk may have stopped at a read error instead of the end. scanned_ stays false, so
        // part of a list is never used and the next call tries again.
        if (bytes.failed()) {
            scan_frames_.clear();
            return ZAU_ERR_FAILURE;
        }
        scan_tracks_ = split.tracks();
        totals.frames = static_cast<int64_t>(scan_frames_.size());
        totals.tracks = static_cast<int32_t>(scan_tracks_.size());
        for (const Track& track : scan_tracks_) totals.samples += output_samples(track);
        totals_ = totals;
        scanned_ = true;
    }
    *out = totals_;
    return 0;
}

bool PullReader::track(int32_t index, ZauReaderTrack* out) const {
    if (!scanned_ || index < 0 || static_cast<size_t>(index) >= scan_tracks_.size()) return false;
    const Track& track = scan_tracks_[static_cast<size_t>(index)];
    *out = ZauReaderTrack{};
    out->offset = origin_ + track.offset;
    out->frames = track.frames;
    out->samples = output_samples(track);
    out->sampling_rate = track.format.sampling_rate;
    out->channels = track.format.channels;
    out->layer = track.format.layer;
    out->version = track.format.version_id == 3 ? 0 : 1;
    out->bitrate = track.format.bitrate;
    out->has_info = track.has_info ? 1 : 0;
    // Without an info record the values are -1, since 0 can be a real delay or padding.
    out->encoder_delay = track.has_info ? track.info.encoder_delay : -1;
    out->encoder_padding = track.has_info ? track.info.encoder_padding : -1;
    return true;
}

bool PullReader::next_event(ZauReaderEvent* event) {
    if (placed_.empty()) return false;
    *event = placed_.front();
    placed_.pop_front();
    return true;
}

void PullReader::progress(int64_t* position, int64_t* size) const {
    *position = feed_.walked();
    *size = run_ ? run_->size() : -1;
}

}  // namespace zau
