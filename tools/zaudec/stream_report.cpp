#include "stream_report.h"

#include <cstdio>
#include <string>

#include "info_json.h"
#include "input_stream.h"
#include "stream_facts.h"

namespace zaudec {

namespace {

std::string line(const char* key, const std::string& value) { return std::string("  ") + key + ": " + value + "\n"; }

std::string format_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string info_report(const std::string& path, const Options& options) {
    const StreamFacts facts = stream_facts(path, options.stream_id, options.gapless);
    const std::string format = std::string(version_name(facts.version)) + " Layer " + layer_name(facts.layer);
    const int32_t low = facts.lowest_bit_rate, high = facts.highest_bit_rate;
    std::string report = path + "\n";
    report += line("container", facts.container);
    report += line("stream", hex_id(facts.stream_id));
    report += line("format", format);
    report += line("version", version_name(facts.version));
    report += line("layer", layer_name(facts.layer));
    report += line("sampling rate", std::to_string(facts.sampling_rate) + " Hz");
    report += line("channels", std::to_string(facts.channels) + " (" + mode_name(facts.mode) + ")");
    report += line("bit rate", low == high ? std::to_string(high / 1000) + " kbit/s"
                                           : format_text("%.0f kbit/s average", facts.average_bit_rate / 1000) + " (" +
                                                 std::to_string(low / 1000) + " to " + std::to_string(high / 1000) + ")");
    report += line("duration", format_text("%.3f s", facts.duration) + " (" + std::to_string(facts.samples) + " samples" +
                                   (facts.gapless ? ", gapless" : "") + ")");
    report += line("frames", std::to_string(facts.frames));
    if (facts.truncated) report += line("damage", "truncated: the data ends inside a frame");
    if (facts.has_info_frame) {
        std::string info = facts.encoder;
        if (facts.encoder_delay >= 0) {
            info += ", delay " + std::to_string(facts.encoder_delay) + ", padding " + std::to_string(facts.encoder_padding);
        }
        report += line("info frame", info);
    }
    return report;
}

std::string info_report_json(const std::string& path, const Options& options) {
    return info_json(path, stream_facts(path, options.stream_id, options.gapless));
}

// The durations of the MPEG audio streams are those of --info; libavformat's estimate only for
// the other audio.
std::string stream_list_report(const std::string& path, const Options& options) {
    InputStream input(path, std::nullopt);
    std::string report = path + ": " + zausource_format_name(input.source()) + "\n";
    for (const ZauSourceStreamInfo& s : input.all_streams()) {
        const bool mpeg = s.type == ZAU_STREAM_TYPE_AUDIO;
        double duration = s.duration;
        try {
            if (mpeg) duration = stream_facts(path, s.stream_id, options.gapless).duration;
        } catch (const DecodeError&) {
            // A stream the decoder refuses (MPEG-2.5) keeps the estimate.
        }
        char text[160];
        std::snprintf(text, sizeof text, "  %-6s %-11s %-5s %6d Hz  %d ch  %4d kbit/s  %.3f s\n", hex_id(s.stream_id).c_str(),
                      mpeg ? "MPEG audio" : "other audio", s.codec, s.sampling_rate, s.channels, s.bit_rate / 1000, duration);
        report += text;
    }
    return report;
}

}  // namespace zaudec
