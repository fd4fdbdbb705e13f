#include "stream_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "input_stream.h"
#include "reader_input.h"

namespace zaudec {

namespace {

const char* const kModes[4] = {"stereo", "joint stereo", "dual channel", "single channel"};
const char* const kLayers[4] = {"?", "III", "II", "I"};
const char* const kVersions[3] = {"MPEG-1", "MPEG-2", "MPEG-2.5"};

std::string line(const char* key, const std::string& value) { return std::string("  ") + key + ": " + value + "\n"; }

std::string format_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Walks the compressed frames (no decoding) to count them and their bits.
std::string info_report(const std::string& path, const Options& options) {
    InputStream input(path, options.stream_id);
    AudioStreamInfo2 first{};
    int64_t frames = 0, bytes = 0;
    int32_t low = 0, high = 0;
    while (AudioFrame* frame = input.next(zauGetNextAudioFrameBin)) {
        if (frames++ == 0) zauGetAudioStreamInfo2(input.stream(), &first);
        bytes += frame->sample_count;
        low = low == 0 ? frame->bitrate : std::min(low, frame->bitrate);
        high = std::max(high, frame->bitrate);
    }
    if (frames == 0) throw DecodeError("no MPEG audio frame found");

    ZauSourceEncoderInfo encoder{};
    const bool has_info_frame = zausource_encoder_info(input.source(), &encoder) == 0 && encoder.info_frame;
    const int32_t spf = frame_samples(first);
    // Elementary streams: the walk over every frame counts each track's audio frames, and its
    // samples as decoding gives them.
    const std::optional<ZauReaderScan> walked = elementary_scan(path, options.stream_id);
    const int64_t audio_frames = walked ? walked->frames : frames - (has_info_frame ? 1 : 0);
    int64_t samples = static_cast<int64_t>(frames) * spf;
    if (walked && options.gapless) samples = walked->samples;
    const double duration = static_cast<double>(samples) / first.sampling_rate;
    const double average = static_cast<double>(bytes) * 8.0 / (static_cast<double>(frames) * spf / first.sampling_rate);

    std::string report = path + "\n";
    report += line("container", zausource_format_name(input.source()));
    report += line("stream", hex_id(input.stream_id()));
    report += line("format", std::string(kVersions[std::min(first.version, 2)]) + " Layer " + kLayers[first.layer & 3]);
    report += line("version", kVersions[std::min(first.version, 2)]);
    report += line("layer", kLayers[first.layer & 3]);
    report += line("sampling rate", std::to_string(first.sampling_rate) + " Hz");
    report += line("channels", std::to_string(first.channels) + " (" + kModes[first.mode & 3] + ")");
    report += line("bit rate", low == high ? std::to_string(high / 1000) + " kbit/s"
                                           : format_text("%.0f kbit/s average", average / 1000) + " (" +
                                                 std::to_string(low / 1000) + " to " + std::to_string(high / 1000) + ")");
    report += line("duration", format_text("%.3f s", duration) + " (" + std::to_string(samples) + " samples" +
                                   (has_info_frame && options.gapless ? ", gapless" : "") + ")");
    report += line("frames", std::to_string(audio_frames));
    if (walked && walked->tracks > 1) report += line("tracks", std::to_string(walked->tracks));
    ZauSourceFrameScan scan{};
    if (zausource_scan_frames(input.source(), &scan) == 0 && scan.truncated) {
        report += line("damage", "truncated: the data ends inside a frame");
    }
    if (walked && walked->damaged > 0) {
        report += line("damaged regions", std::to_string(walked->damaged) + " (about " + std::to_string(walked->frames_lost) + " frames lost)");
    }
    if (has_info_frame) {
        std::string info = encoder.encoder[0] ? encoder.encoder : "Xing";
        if (encoder.encoder_delay >= 0) {
            info += ", delay " + std::to_string(encoder.encoder_delay) + ", padding " + std::to_string(encoder.encoder_padding);
        }
        report += line("info frame", info);
    }
    return report;
}

std::string stream_list_report(const std::string& path) {
    InputStream input(path, std::nullopt);
    std::string report = path + ": " + zausource_format_name(input.source()) + "\n";
    const std::optional<ZauReaderScan> walked = elementary_scan(path, std::nullopt);
    for (ZauSourceStreamInfo s : input.all_streams()) {
        if (walked && s.sampling_rate > 0 && walked->samples > 0) {
            s.duration = static_cast<double>(walked->samples) / s.sampling_rate;
            // The source's average holds for its first track only.
            if (walked->tracks > 1) s.bit_rate = static_cast<int32_t>(std::lround(static_cast<double>(walked->bytes) * 8.0 / s.duration));
        }
        char text[160];
        std::snprintf(text, sizeof text, "  %-6s %-11s %-5s %6d Hz  %d ch  %4d kbit/s  %.3f s\n", hex_id(s.stream_id).c_str(),
                      s.type == ZAU_STREAM_TYPE_AUDIO ? "MPEG audio" : "other audio", s.codec, s.sampling_rate, s.channels,
                      s.bit_rate / 1000, s.duration);
        report += text;
    }
    return report;
}

}  // namespace zaudec
