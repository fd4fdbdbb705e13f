/*
 * Turns what is known of one input into JSON text, its members in a fixed order. The nested
 * values, the info frame's object and the list of tags, are rendered first at their own deeper
 * indents and then put in as finished JSON. A failed input gets a short object at the same indent,
 * so both kinds can stand in one array.
 */
#include "info_json.h"

#include "input_stream.h"
#include "json_text.h"
#include "source_tags.h"

namespace zaudec {

namespace {

constexpr int kIndent = 2;

// An object's text as the value of a member: its first brace not indented.
std::string unindented(const JsonObject& object) { return object.text().substr(static_cast<size_t>(object.indent())); }

}  // namespace

std::string info_json(const std::string& path, const StreamFacts& facts) {
    JsonObject object(kIndent);
    // When the lowest and highest bit rates differ, bit_rate is the average rounded to the nearest
    // integer: 127999.6 + 0.5 is cut to 128000.
    object.add("path", path)
        .add("container", facts.container)
        .add("stream", hex_id(facts.stream_id))
        .add("version", version_name(facts.version))
        .add("layer", facts.layer)
        .add("sampling_rate", facts.sampling_rate)
        .add("channels", facts.channels)
        .add("mode", mode_name(facts.mode))
        .add("bit_rate", facts.lowest_bit_rate == facts.highest_bit_rate ? facts.highest_bit_rate
                                                                         : static_cast<int64_t>(facts.average_bit_rate + 0.5))
        .add("bit_rate_min", facts.lowest_bit_rate)
        .add("bit_rate_max", facts.highest_bit_rate)
        .add("duration", facts.duration)
        .add("samples", facts.samples)
        .add("gapless", facts.gapless)
        .add("frames", facts.frames)
        .add("tracks", facts.tracks)
        .add("damaged_regions", facts.damaged)
        .add("truncated", facts.truncated);
    const ZauSourceInfoFrame& frame = facts.info_frame;
    if (frame.kind != ZAUSOURCE_INFO_NONE) {
        // The mask kind & 3 keeps the index within these four entries; the form also stands in for
        // an empty encoder name.
        static const char* const kForms[] = {"", "Xing", "Info", "VBRI"};
        JsonObject info(kIndent + 2);
        info.add("form", kForms[frame.kind & 3]).add("name", frame.encoder[0] ? frame.encoder : kForms[frame.kind & 3]);
        // A negative delay leaves out the padding as well.
        if (frame.encoder_delay >= 0) info.add("delay", frame.encoder_delay).add("padding", frame.encoder_padding);
        if (frame.has_track_gain) info.add("track_gain_db", frame.track_gain_db);
        if (frame.has_album_gain) info.add("album_gain_db", frame.album_gain_db);
        if (frame.peak > 0) info.add("peak", frame.peak);
        object.add_json("info_frame", unindented(info));
    } else {
        object.add_null("info_frame");
    }
    std::vector<std::string> tags;
    for (const ZauSourceTag& tag : facts.tags.entries) {
        // Each tag starts at column 6, two past the 4 given to json_array, which indents only its
        // closing bracket.
        tags.push_back(JsonObject(kIndent + 4).add("key", tag.key).add("value", tag.value).text());
    }
    object.add("tag_forms", tag_forms_text(facts.tags.summary));
    object.add_json("tags", json_array(tags, kIndent + 2));
    return object.text();
}

std::string error_json(const std::string& path, const std::string& message) {
    return JsonObject(kIndent).add("path", path).add("error", message).text();
}

}  // namespace zaudec
