/*
 * Pulls PCM from a reader in chunks and passes it to the writer, up to the requested duration.
 * After each read the reader's pending events are taken before the samples are written, because
 * under --strict an event decides how many of them may still go out. Failures leave as
 * DecodeError; damage that was tolerated is counted and summed up once the loop ends.
 */
#include "reader_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "interrupt.h"
#include "time_text.h"

namespace zaudec {

namespace {

// Samples per channel in one read, so the buffer holds 9216 values for stereo.
constexpr int64_t kChunkSamples = 4608;

class ReaderDecoding {
public:
    // Keeps references and the bare reader pointer, so the arguments must outlive this object.
    ReaderDecoding(const std::string& path, ReaderInput& input, const Options& options, Progress& progress)
        : path_(path), reader_(input.get()), options_(options), progress_(progress) {}

    void run(PcmWriter& writer);

private:
    // Warns of each new event. With --strict, damage or a format change fails the input: the
    // samples before it (of the count samples read from position on) are written first, and
    // DecodeError is thrown.
    void take_events(PcmWriter& writer, const int16_t* samples, int64_t position, int64_t count);
    void report_progress(int64_t samples);

    const std::string& path_;
    ZauReader* reader_;
    const Options& options_;
    Progress& progress_;
    int32_t rate_ = 0;
    int32_t channels_ = 0;
    // The reader's byte position at the last report, from which the next step is measured.
    int64_t bytes_seen_ = 0;
    int64_t damaged_ = 0;
    int64_t frames_lost_ = 0;
};

void ReaderDecoding::take_events(PcmWriter& writer, const int16_t* samples, int64_t position, int64_t count) {
    ZauReaderEvent event;
    while (zausource_reader_next_event(reader_, &event)) {
        const std::string text = event_text(event, rate_, channels_);
        // Events without a text pass silently, under --strict too.
        if (text.empty()) continue;
        if (options_.strict) {
            // With a chunk of 4608 from position 9216, an event at 10000 lets 784 samples through.
            // One before the chunk gives 0, one past it the whole chunk.
            const int64_t before = std::clamp<int64_t>(event.position - position, 0, count);
            if (before > 0) writer.write(samples, static_cast<int32_t>(before));
            throw DecodeError(text);
        }
        if (is_damage(event)) {
            ++damaged_;
            frames_lost_ += event.frames_lost;
        }
        progress_.message("zaudec: " + path_ + ": warning: " + text);
    }
}

void ReaderDecoding::report_progress(int64_t samples) {
    // The reader gives a position in its input, while Progress adds up steps over all inputs, so
    // only the difference is passed on.
    int64_t position = 0;
    zausource_reader_progress(reader_, &position, nullptr);
    progress_.advance(position - bytes_seen_, static_cast<double>(samples) / rate_);
    bytes_seen_ = position;
}

void ReaderDecoding::run(PcmWriter& writer) {
    const int32_t resampler = options_.resampler == Resampler::Linear ? ZAUREADER_RESAMPLER_LINEAR : ZAUREADER_RESAMPLER_BEST;
    if (options_.rate && zausource_reader_set_rate(reader_, options_.rate, resampler) != 0)
        throw DecodeError("cannot convert to that rate");
    // Asked for after the rate is set, as start and duration are turned into samples with rate_:
    // 1.5 s at 48000 Hz is sample 72000.
    zausource_reader_format(reader_, &rate_, &channels_);
    if (options_.start > 0) {
        const int32_t moved = zausource_reader_seek(reader_, std::llround(options_.start * rate_));
        if (moved != 0)
            throw DecodeError("cannot move to " + seconds_text(options_.start) + " (code " + std::to_string(moved) + ")");
    }
    writer.open(rate_, channels_);
    // Events already waiting before the first read; with a count of 0 the null samples are never
    // touched.
    take_events(writer, nullptr, 0, 0);
    const int64_t limit = options_.duration ? std::llround(*options_.duration * rate_) : std::numeric_limits<int64_t>::max();
    std::vector<int16_t> samples(static_cast<size_t>(kChunkSamples * channels_));
    int64_t written = 0;
    while (written < limit) {
        if (g_interrupted) throw DecodeError("interrupted");
        // Taken before the read, so that it is the position of the chunk's first sample, which
        // take_events needs to place an event.
        const int64_t position = zausource_reader_tell(reader_);
        const int64_t got = zausource_reader_read(reader_, samples.data(), std::min(kChunkSamples, limit - written));
        // Comes before the test for failure, so the events that led up to a failed read are still
        // reported.
        take_events(writer, samples.data(), position, std::max<int64_t>(got, 0));
        if (got < 0) {
            ZauSourceError error{};
            zausource_reader_last_error(reader_, &error);
            throw DecodeError(error.code != ZAUSOURCE_OK ? error.message : "decoding failed (code " + std::to_string(got) + ")");
        }
        if (got == 0) break;
        writer.write(samples.data(), static_cast<int32_t>(got));
        written += got;
        report_progress(got);
    }
    // Nothing came out after the move to --start, for instance because it lies at the input's end;
    // this is an error and not an empty output.
    if (written == 0 && options_.start > 0) throw DecodeError("nothing to decode from " + seconds_text(options_.start) + " on");
    if (damaged_ > 0) {
        const std::string regions = std::to_string(damaged_) + " damaged region" + (damaged_ == 1 ? "" : "s");
        const std::string frames =
            frames_lost_ == 0 ? "no frame lost"
                              : "about " + std::to_string(frames_lost_) + " frame" + (frames_lost_ == 1 ? "" : "s") + " lost";
        progress_.message("zaudec: " + path_ + ": warning: " + regions + ", " + frames);
    }
}

}  // namespace

void decode_reader(const std::string& path, ReaderInput& input, const Options& options, PcmWriter& writer, Progress& progress) {
    ReaderDecoding(path, input, options, progress).run(writer);
}

}  // namespace zaudec
