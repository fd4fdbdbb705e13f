/*
 * Opens elementary inputs through the reader, owns the handle, and puts the reader's events into
 * words. Opening has three outcomes: a reader, nothing for a container so that the caller can take
 * another way, or DecodeError. Scanning likewise keeps "not offered" apart from a failed read.
 * Decoding uses is_damage for its counts and event_text for its warnings.
 */
#include "reader_input.h"

namespace zaudec {

std::optional<ReaderInput> ReaderInput::open(const std::string& path, bool gapless, std::optional<int32_t> stream_id) {
    ZauSourceError error{};
    ZauReader* reader = zausource_reader_open(path.c_str(), gapless ? 0 : ZAUREADER_NO_GAPLESS, &error);
    // Must be tested before the general failure below, which would turn a container into an error.
    if (!reader && error.code == ZAUSOURCE_ERR_CONTAINER_INPUT) return std::nullopt;
    if (!reader) throw DecodeError(error.message);
    // Owns the reader from here on, so the throw below closes it.
    ReaderInput input(reader);
    if (stream_id && *stream_id != ZAU_STREAM_ID_FIRST_AUDIO) {
        throw DecodeError("no MPEG audio stream " + hex_id(*stream_id) + " (there are: " + hex_id(ZAU_STREAM_ID_FIRST_AUDIO) +
                          ")");
    }
    // Moved into the optional, which leaves this local without the reader, so the returned one
    // stays open.
    return input;
}

std::optional<ZauReaderScan> ReaderInput::scan() const {
    ZauReaderScan totals{};
    const int32_t result = zausource_reader_scan(reader_, &totals);
    if (result == ZAU_ERR_NOT_OFFERED) return std::nullopt;
    if (result != 0) throw DecodeError("read error while walking the frames");
    return totals;
}

std::optional<ZauReaderScan> elementary_scan(const std::string& path, std::optional<int32_t> stream_id) {
    // The reader lives only for this call; the totals are returned by value.
    std::optional<ReaderInput> input = ReaderInput::open(path, true, stream_id);
    if (!input) return std::nullopt;
    return input->scan();
}

bool is_damage(const ZauReaderEvent& event) {
    // Relies on the order of the enumerators: each kind from SKIPPED to DECODE_FAILED counts as
    // damage, so a kind added between them would too. REPAIRED is named separately, and
    // UNSUPPORTED or CUT count only if their values lie in that range.
    return (event.kind >= ZAUREADER_EVENT_SKIPPED && event.kind <= ZAUREADER_EVENT_DECODE_FAILED) ||
           event.kind == ZAUREADER_EVENT_REPAIRED;
}

std::string event_text(const ZauReaderEvent& event, int32_t output_rate, int32_t output_channels) {
    const std::string at = "at byte " + std::to_string(event.offset) + ": ";
    const std::string bytes = std::to_string(event.bytes) + " bytes";
    // The bytes' worth in frames: what was lost where damage replaced frames (none where it was
    // put between them).
    const std::string lost = event.frames_lost > 0 ? " (about " + std::to_string(event.frames_lost) + " frame" +
                                                         (event.frames_lost == 1 ? "" : "s") + ")"
                                                   : "";
    switch (event.kind) {
        case ZAUREADER_EVENT_SKIPPED: return at + "damaged data: skipped " + bytes + " that hold no frame" + lost;
        case ZAUREADER_EVENT_FALSE_FRAME:
            return at + "damaged data: a lone frame header of another format; skipped " + bytes + lost;
        case ZAUREADER_EVENT_UNSUPPORTED: return at + "skipped " + bytes + " of MPEG-2.5 frames, which are not supported" + lost;
        case ZAUREADER_EVENT_CUT:
            // A cut has two forms: with frames lost, the remainder was dropped; with none, bytes
            // is what the last frame lacks, and it is still decoded.
            return event.frames_lost > 0
                       ? at + "truncated: the data ends inside a frame header; dropped " + bytes + lost
                       : at + "truncated: the data ends inside the last frame; its missing " + bytes + " are decoded as zeros";
        case ZAUREADER_EVENT_DECODE_FAILED:
            // Names the frame count in its own words, so lost is not appended.
            return at + "damaged frame data: the decoder gave nothing for " + std::to_string(event.frames_lost) + " frame" +
                   (event.frames_lost == 1 ? "" : "s");
        case ZAUREADER_EVENT_REPAIRED: return at + "damaged frame header: rebuilt from the frame before, and the frame decoded";
        case ZAUREADER_EVENT_FORMAT_CHANGE:
            return at + "the format changes to " + std::to_string(event.sampling_rate) + " Hz, " +
                   std::to_string(event.channels) + " channels (track " + std::to_string(event.track + 1) + "); converted to " +
                   std::to_string(output_rate) + " Hz, " + std::to_string(output_channels) + " channels";
        // The empty text tells the caller to pass over the event.
        default: return "";
    }
}

}  // namespace zaudec
