/*
 * Turns the facts gathered about an input into text. The --info forms take one StreamFacts for the
 * chosen stream and either build labelled lines from it, leaving out those that do not apply, or
 * hand it to info_json. The stream list instead opens the input itself, goes through its streams
 * and gathers facts anew for each MPEG audio one, so its cost grows with a full walk per such
 * stream. Reports are returned as strings, so a DecodeError that escapes leaves the caller with no
 * partial report.
 */
#include "stream_report.h"

#include <cstdio>
#include <string>

#include "info_json.h"
#include "input_stream.h"
#include "source_tags.h"
#include "stream_facts.h"

namespace zaudec {

namespace {

std::string line(const char* key, const std::string& value) { return std::string("  ") + key + ": " + value + "\n"; }

// The format must consume exactly one double. Text longer than 63 characters is cut by snprintf,
// not written past the buffer.
std::string format_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The info frame: its form (or LAME's encoder string) with the delay and padding, VBRI's
// fields, and LAME's ReplayGain.
std::string info_frame_lines(const ZauSourceInfoFrame& frame) {
    if (frame.kind == ZAUSOURCE_INFO_NONE) return "";
    static const char* const kForms[] = {"", "Xing", "Info", "VBRI"};
    // An empty encoder string falls back to the name of the form; the mask keeps the index inside
    // the four entries.
    std::string info = frame.encoder[0] ? frame.encoder : kForms[frame.kind & 3];
    // A negative delay means that none is known, so zero is still printed.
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
    // The separator depends on what is already there, so an album gain without a track gain does
    // not begin with a comma.
    if (frame.has_album_gain) gain += (gain.empty() ? "" : ", ") + format_text("album %+.1f dB", frame.album_gain_db);
    if (frame.peak > 0) gain += (gain.empty() ? "" : ", ") + format_text("peak %.6f", frame.peak);
    if (!gain.empty()) lines += line("replay gain", gain);
    return lines;
}

// The forms of tag found, then each entry on a line of its own (control characters shown as
// spaces).
std::string tag_lines(const SourceTags& tags) {
    const std::string forms = tag_forms_text(tags.summary);
    if (forms.empty()) return "";
    std::string lines =
        line("tags",
             forms + (tags.summary.readable ? "" : " (contents not read: built without TagLib, or its module is not installed)"));
    for (const ZauSourceTag& tag : tags.entries) {
        std::string value = tag.value;
        for (char& c : value) {
            // The cast matters where char is signed: the bytes of a UTF-8 character above 0x7F
            // would be negative, compare below 0x20 and be blanked. Replacing line breaks keeps a
            // value on its one line.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        }
        lines += std::string("    ") + tag.key + ": " + value + "\n";
    }
    return lines;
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
    // Equal bounds mean a constant rate, printed alone. Otherwise the average comes with its
    // range: bounds of 32000 and 320000 with an average of 127600 give "128 kbit/s average (32 to
    // 320)". The average is rounded, the bounds are cut to whole kbit/s.
    report += line("bit rate", low == high ? std::to_string(high / 1000) + " kbit/s"
                                           : format_text("%.0f kbit/s average", facts.average_bit_rate / 1000) + " (" +
                                                 std::to_string(low / 1000) + " to " + std::to_string(high / 1000) + ")");
    report += line("duration", format_text("%.3f s", facts.duration) + " (" + std::to_string(facts.samples) + " samples" +
                                   (facts.gapless ? ", gapless" : "") + ")");
    report += line("frames", std::to_string(facts.frames));
    if (facts.tracks > 1) report += line("tracks", std::to_string(facts.tracks));
    if (facts.truncated) report += line("damage", "truncated: the data ends inside a frame");
    if (facts.damaged > 0) {
        report += line("damaged regions",
                       std::to_string(facts.damaged) + " (about " + std::to_string(facts.frames_lost) + " frames lost)");
    }
    report += info_frame_lines(facts.info_frame);
    report += tag_lines(facts.tags);
    return report;
}

std::string info_report_json(const std::string& path, const Options& options) {
    return info_json(path, stream_facts(path, options.stream_id, options.gapless));
}

// The durations of the MPEG audio streams are those of --info; libavformat's estimate only for
// the other audio.
std::string stream_list_report(const std::string& path, const Options& options) {
    // Opened outside the try block below, so an input that cannot be opened fails the whole list,
    // while a refused stream costs only its own exact figures.
    InputStream input(path, std::nullopt);
    std::string report = path + ": " + zausource_format_name(input.source()) + "\n";
    for (const ZauSourceStreamInfo& s : input.all_streams()) {
        const bool mpeg = s.type == ZAU_STREAM_TYPE_AUDIO;
        // These start as the source's estimates and are overwritten only after stream_facts has
        // returned, so a throw leaves both as they were.
        double duration = s.duration;
        int32_t bit_rate = s.bit_rate;
        try {
            if (mpeg) {
                // Passes the stream's own id, not options.stream_id, because each row describes a
                // different stream.
                const StreamFacts facts = stream_facts(path, s.stream_id, options.gapless);
                duration = facts.duration;
                // The source's average holds for the first track of joined files only.
                if (facts.tracks > 1) bit_rate = static_cast<int32_t>(facts.average_bit_rate + 0.5);
            }
        } catch (const DecodeError&) {
            // A stream the decoder refuses (MPEG-2.5) keeps the estimate.
        }
        char text[160];
        // The temporary string from hex_id lives until the end of this call, which is long enough
        // for its c_str().
        std::snprintf(text, sizeof text, "  %-6s %-11s %-5s %6d Hz  %d ch  %4d kbit/s  %.3f s\n", hex_id(s.stream_id).c_str(),
                      mpeg ? "MPEG audio" : "other audio", s.codec, s.sampling_rate, s.channels, bit_rate / 1000, duration);
        report += text;
    }
    return report;
}

}  // namespace zaudec
