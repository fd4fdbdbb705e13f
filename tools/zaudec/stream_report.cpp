#include "stream_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "input_stream.h"
#include "sample_window.h"
#include "source_tags.h"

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

// The info frame: its form (or LAME's encoder string) with the delay and padding, VBRI's
// fields, and LAME's ReplayGain.
std::string info_frame_lines(ZauSource* source) {
    ZauSourceInfoFrame frame{};
    if (zausource_info_frame(source, &frame) != 0 || frame.kind == ZAUSOURCE_INFO_NONE) return "";
    static const char* const kForms[] = {"", "Xing", "Info", "VBRI"};
    std::string info = frame.encoder[0] ? frame.encoder : kForms[frame.kind & 3];
    if (frame.encoder_delay >= 0) {
        info += ", delay " + std::to_string(frame.encoder_delay) + ", padding " + std::to_string(frame.encoder_padding);
    }
    if (frame.kind == ZAUSOURCE_INFO_VBRI) {
        info += " version " + std::to_string(frame.vbri_version) + ", delay field " + std::to_string(frame.vbri_delay) + ", " +
                std::to_string(frame.toc_entries) + " table entries of " + std::to_string(frame.frames_per_entry) + " frames";
    }
    std::string lines = line("info frame", info);
    std::string gain;
    if (frame.has_track_gain) gain += format_text("track %+.1f dB", frame.track_gain_db);
    if (frame.has_album_gain) gain += (gain.empty() ? "" : ", ") + format_text("album %+.1f dB", frame.album_gain_db);
    if (frame.peak > 0) gain += (gain.empty() ? "" : ", ") + format_text("peak %.6f", frame.peak);
    if (!gain.empty()) lines += line("replay gain", gain);
    return lines;
}

// The forms of tag found, then each entry on a line of its own (control characters shown as
// spaces).
std::string tag_lines(ZauSource* source) {
    const SourceTags tags = read_source_tags(source);
    const std::string forms = tag_forms_text(tags.summary);
    if (forms.empty()) return "";
    std::string lines = line("tags", forms + (tags.summary.readable ? "" : " (contents not read: built without TagLib)"));
    for (const ZauSourceTag& tag : tags.entries) {
        std::string value = tag.value;
        for (char& c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        }
        lines += std::string("    ") + tag.key + ": " + value + "\n";
    }
    return lines;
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
    const int64_t audio_frames = frames - (has_info_frame ? 1 : 0);
    const int32_t spf = frame_samples(first);
    int64_t samples = static_cast<int64_t>(frames) * spf;
    const SampleWindow window = options.gapless ? gapless_window(encoder) : SampleWindow{};
    if (has_info_frame && options.gapless) samples = std::min(samples, window.end) - std::min(samples, window.begin);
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
    ZauSourceFrameScan scan{};
    if (zausource_scan_frames(input.source(), &scan) == 0 && scan.truncated) {
        report += line("damage", "truncated: the data ends inside a frame");
    }
    report += info_frame_lines(input.source());
    report += tag_lines(input.source());
    return report;
}

std::string stream_list_report(const std::string& path) {
    InputStream input(path, std::nullopt);
    std::string report = path + ": " + zausource_format_name(input.source()) + "\n";
    for (const ZauSourceStreamInfo& s : input.all_streams()) {
        char text[160];
        std::snprintf(text, sizeof text, "  %-6s %-11s %-5s %6d Hz  %d ch  %4d kbit/s  %.3f s\n", hex_id(s.stream_id).c_str(),
                      s.type == ZAU_STREAM_TYPE_AUDIO ? "MPEG audio" : "other audio", s.codec, s.sampling_rate, s.channels,
                      s.bit_rate / 1000, s.duration);
        report += text;
    }
    return report;
}

}  // namespace zaudec
