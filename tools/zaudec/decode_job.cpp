#include "decode_job.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "input_stream.h"
#include "interrupt.h"
#include "output_file.h"
#include "pcm_writer.h"
#include "rate_converter.h"
#include "reader_decode.h"
#include "reader_input.h"
#include "source/track_window.h"
#include "source_tags.h"
#include "time_text.h"

namespace zaudec {

namespace {

// Decoding starts this long before the --start time and drops what comes before it, so that
// the Layer III bit reservoir (at most 511 bytes back, 0.6 s even at 8 kbit/s) and the filter
// state are complete at the start and the output equals that of a decoding from the beginning.
constexpr double kPrerollSeconds = 0.75;

constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
// Refused frames in a row after which the stream is taken to hold nothing else.
constexpr int32_t kMaxRefusedInRow = 64;

// What decoding is asked to produce, from the options and the stream.
struct Plan {
    zau::SampleSpan window;    // decoded samples that reach the output
    double seek_to = 0.0;      // source time to move to; 0 for none
    int64_t limit = kNoLimit;  // output samples per channel (--duration)
};

// The stream source's inputs: containers, and the compressed frames of any input.
Plan make_plan(InputStream& input, const Options& options) {
    Plan plan;
    ZauSourceEncoderInfo encoder{};
    const bool elementary = zausource_encoder_info(input.source(), &encoder) == 0;
    const int32_t rate = encoder.sampling_rate > 0 ? encoder.sampling_rate : input.description().sampling_rate;
    if (options.start > 0 && rate > 0) {
        // The frame index makes the time positions of an elementary stream exact.
        ZauSourceFrameScan scan{};
        if (elementary) zausource_scan_frames(input.source(), &scan);
        plan.window.begin += std::llround(options.start * rate);
        plan.seek_to =
            std::max(0.0, static_cast<double>(plan.window.begin) / rate - (options.raw_frames ? 0.0 : kPrerollSeconds));
    }
    const int32_t output_rate = options.rate ? options.rate : rate;
    if (options.duration && output_rate > 0) plan.limit = std::llround(*options.duration * output_rate);
    return plan;
}

// Mono to both channels, or stereo to their mean, in place, for a frame whose channel count
// differs from the output's (the frame's buffer holds a frame's samples in stereo).
void match_channels(AudioFrame* frame, int32_t channels) {
    if (frame->nch == channels) return;
    int16_t* pcm = frame->pcm;
    for (int32_t i = frame->sample_count - 1; channels == 2 && i >= 0; --i) pcm[2 * i] = pcm[2 * i + 1] = pcm[i];
    for (int32_t i = 0; channels == 1 && i < frame->sample_count; ++i)
        pcm[i] = static_cast<int16_t>((pcm[2 * i] + pcm[2 * i + 1]) / 2);
    frame->nch = channels;
}

// The tags of an input file, for the outputs (none for standard input and pipes).
SourceTags file_tags(const std::string& path) {
    ZauSourceError error{};
    ZauSource* source = path == "-" ? nullptr : zausource_file_open(path.c_str(), &error);
    if (!source) return SourceTags{};
    SourceTags tags = read_source_tags(source);
    zausource_close(source);
    return tags;
}

class Decoding {
public:
    Decoding(const std::string& path, InputStream& input, const Options& options, const Plan& plan, int fd, Progress& progress)
        : path_(path), input_(input), options_(options), plan_(plan), fd_(fd), writer_(options.format, fd), progress_(progress) {
        zausource_progress(input.source(), &bytes_seen_, nullptr);
        writer_.set_strings(output_strings(read_source_tags(input.source())));
    }

    void run();
    void finish();

private:
    // Each returns false once the output has all it may have.
    bool put_pcm(AudioFrame* frame);
    bool put_raw(const AudioFrame& frame);
    bool put_block(const PcmBlock& block);
    void report(double seconds);

    const std::string& path_;
    InputStream& input_;
    const Options& options_;
    const Plan& plan_;
    int fd_;
    PcmWriter writer_;
    Progress& progress_;
    int64_t bytes_seen_ = 0;
    int64_t frames_ = 0;
    int32_t refused_in_row_ = 0;
    int64_t index_ = 0;    // decoded-sample index of the next frame's first sample
    int64_t written_ = 0;  // output samples per channel
    std::unique_ptr<RateConverter> converter_;
};

void Decoding::report(double seconds) {
    int64_t position = 0;
    zausource_progress(input_.source(), &position, nullptr);
    progress_.advance(position - bytes_seen_, seconds);
    bytes_seen_ = position;
}

bool Decoding::put_raw(const AudioFrame& frame) {
    write_bytes(fd_, reinterpret_cast<const uint8_t*>(frame.pcm), static_cast<size_t>(frame.sample_count));
    AudioStreamInfo2 info{};
    zauGetAudioStreamInfo2(input_.stream(), &info);
    written_ += frame_samples(info);
    return written_ < plan_.limit;
}

bool Decoding::put_pcm(AudioFrame* frame) {
    if (frames_ == 1) index_ = plan_.seek_to > 0 ? std::llround(frame->time * frame->sampling_rate) : 0;
    const zau::SampleSpan::Part part = plan_.window.part_of(index_, frame->sample_count);
    index_ += frame->sample_count;
    if (!writer_.is_open()) writer_.open(options_.rate ? options_.rate : frame->sampling_rate, frame->nch);
    if (part.first == part.last) return index_ < plan_.window.end;

    if (part.first > 0 || part.last < frame->sample_count) {
        std::memmove(frame->pcm, frame->pcm + static_cast<size_t>(part.first) * frame->nch,
                     static_cast<size_t>(part.last - part.first) * frame->nch * sizeof(int16_t));
        frame->sample_count = part.last - part.first;
    }
    match_channels(frame, writer_.channels());
    if (options_.rate) {
        if (!converter_) converter_ = RateConverter::make(options_.resampler, input_.stream(), options_.rate, writer_.channels());
        return put_block(converter_->convert(frame)) && index_ < plan_.window.end;
    }
    if (frame->sampling_rate != writer_.sampling_rate()) {
        throw DecodeError("the sampling rate changes from " + std::to_string(writer_.sampling_rate()) + " to " +
                          std::to_string(frame->sampling_rate) + " Hz within the stream (--rate converts it)");
    }
    return put_block(PcmBlock{frame->pcm, frame->sample_count}) && index_ < plan_.window.end;
}

bool Decoding::put_block(const PcmBlock& block) {
    const int64_t count = std::min<int64_t>(block.frames, plan_.limit - written_);
    writer_.write(block.samples, static_cast<int32_t>(count));
    written_ += count;
    return written_ < plan_.limit;
}

void Decoding::finish() {
    if (converter_) put_block(converter_->drain());
    writer_.finish();
}

void Decoding::run() {
    if (plan_.seek_to > 0) {
        const int32_t moved = zauSetTimeAudioPosition(input_.stream(), plan_.seek_to);
        if (moved != 0)
            throw DecodeError("cannot move to " + seconds_text(options_.start) + " (code " + std::to_string(moved) + ")");
    }
    const InputStream::Retrieve retrieve = options_.raw_frames ? zauGetNextAudioFrameBin : zauGetNextAudioFrame;
    bool wants_more = true;
    while (wants_more) {
        if (g_interrupted) throw DecodeError("interrupted");
        AudioFrame* frame = nullptr;
        try {
            frame = input_.next(retrieve);
        } catch (const RefusedFrame& refused) {
            // Inside a stream of frames it is damage: the next retrieval moves on past it.
            if (frames_ == 0 || options_.strict || ++refused_in_row_ > kMaxRefusedInRow) throw;
            progress_.message("zaudec: " + path_ + ": warning: a frame skipped (" + refused.what() + ")");
            continue;
        }
        refused_in_row_ = 0;
        if (!frame) break;
        ++frames_;
        const double seconds = frame->sampling_rate > 0 && !options_.raw_frames
                                   ? static_cast<double>(frame->sample_count) / frame->sampling_rate
                                   : 0.0;
        wants_more = options_.raw_frames ? put_raw(*frame) : put_pcm(frame);
        report(seconds);
    }
    if (frames_ == 0) {
        throw DecodeError(options_.start > 0 ? "nothing to decode from " + seconds_text(options_.start) + " on"
                                             : "no MPEG audio frame could be decoded");
    }
    if (!wants_more) return;
    // Decoding ran to the end of the data: was the last frame complete?
    ZauSourceFrameScan scan{};
    if (zausource_scan_frames(input_.source(), &scan) == 0 && scan.truncated) {
        const std::string cut =
            "truncated: the data ends inside a frame (after " + std::to_string(scan.frames) + " complete frames)";
        if (options_.strict) throw DecodeError(cut);
        progress_.message("zaudec: " + path_ + ": warning: " + cut);
    }
    input_.check_source();
}

}  // namespace

void decode_input(const std::string& path, const OutputTarget& target, const Options& options, Progress& progress) {
    std::optional<ReaderInput> reader =
        options.raw_frames ? std::nullopt : ReaderInput::open(path, options.gapless, options.stream_id);
    std::optional<InputStream> input;
    std::optional<Plan> plan;
    if (!reader) {
        input.emplace(path, options.stream_id);
        plan = make_plan(*input, options);
    }
    const bool needs_seekable =
        !options.raw_frames && (options.format == OutputFormat::Wav || options.format == OutputFormat::Aiff);
    OutputFile output = target.to_stdout ? OutputFile::standard_output(needs_seekable)
                                         : OutputFile::at_path(target.path, needs_seekable, options.overwrite);
    std::optional<Decoding> decoding;
    std::optional<PcmWriter> writer;
    if (reader) {
        writer.emplace(options.format, output.fd());
        writer->set_strings(output_strings(file_tags(path)));
    } else {
        decoding.emplace(path, *input, options, *plan, output.fd(), progress);
    }
    auto finish = [&] { reader ? writer->finish() : decoding->finish(); };
    try {
        if (reader) {
            decode_reader(path, *reader, options, *writer, progress);
        } else {
            decoding->run();
        }
        finish();
        output.commit();
    } catch (const DecodeError& failure) {
        if (!options.keep_partial) {
            output.abandon();
            throw;
        }
        try {
            finish();
            output.commit();
        } catch (const DecodeError&) {
            output.abandon();
            throw failure;
        }
        throw DecodeError(std::string(failure.what()) + " (partial output kept in " + output.name() + ")");
    }
}

}  // namespace zaudec
