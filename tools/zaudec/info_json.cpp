#include "info_json.h"

#include "input_stream.h"
#include "json_text.h"

namespace zaudec {

namespace {
constexpr int kIndent = 2;
}

std::string info_json(const std::string& path, const StreamFacts& facts) {
    JsonObject object(kIndent);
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
    if (facts.has_info_frame) {
        JsonObject encoder(kIndent + 2);
        encoder.add("name", facts.encoder);
        if (facts.encoder_delay >= 0) encoder.add("delay", facts.encoder_delay).add("padding", facts.encoder_padding);
        const std::string text = encoder.text();
        object.add_json("info_frame", text.substr(static_cast<size_t>(encoder.indent())));
    } else {
        object.add_null("info_frame");
    }
    return object.text();
}

std::string error_json(const std::string& path, const std::string& message) {
    return JsonObject(kIndent).add("path", path).add("error", message).text();
}

}  // namespace zaudec
