/*
 * Converts between FrameSpec and the four header bytes, and walks or builds byte streams from what
 * the headers state. The decoder's own header functions supply the word layout, bit rates,
 * sampling rates and lengths, so results here follow its tables. frame_spans locates frames
 * through parse_header and frame_length, and frame_bytes cuts by those spans; append_frames goes
 * the other way, from a spec to silent_frames.
 */
#include "support/frame_builder.h"

#include "decoder/frame_header.h"

namespace zau_test {

namespace {

FrameHeader header_of(const FrameSpec& s) {
    FrameHeader header{};
    header.version_id = s.version_id;
    // The id field is the low bit of version_id: 1 for MPEG-1 (3), 0 for MPEG-2 (2).
    header.id = static_cast<uint8_t>(s.version_id & 1);
    header.layer = static_cast<uint8_t>(s.layer);
    header.protection_bit = static_cast<uint8_t>(s.protection_bit);
    header.bitrate_index = static_cast<uint8_t>(s.bitrate_index);
    header.sampling_frequency = static_cast<uint8_t>(s.sampling_frequency);
    header.padding_bit = static_cast<uint8_t>(s.padding_bit);
    header.mode = static_cast<uint8_t>(s.mode);
    header.mode_extension = static_cast<uint8_t>(s.mode_extension);
    return header;
}

}  // namespace

// Once the sync is found, spec is overwritten even if its fields are then rejected, so use it only
// when the result is true.
bool parse_header(const uint8_t* p, FrameSpec* spec) {
    const uint32_t word = zau::header_word_at(p);
    if (!zau::has_sync(word)) return false;
    FrameHeader h{};
    zau::store_header_word(word, h);
    *spec = FrameSpec{h.version_id,         h.layer,       h.protection_bit, h.bitrate_index,
                      h.sampling_frequency, h.padding_bit, h.mode,           h.mode_extension};
    return spec->version_id >= zau::kMpeg2 && spec->layer != zau::kLayerReserved && spec->bitrate_index != 0 &&
           spec->bitrate_index != 15 && spec->sampling_frequency != 3;
}

int32_t frame_bitrate(const FrameSpec& s) { return zau::header_bitrate(s.version_id, s.layer, s.bitrate_index); }

int32_t frame_sampling_rate(const FrameSpec& s) { return zau::header_sampling_rate(s.version_id, s.sampling_frequency); }

uint32_t header_word(const FrameSpec& s) { return zau::header_word(header_of(s)); }

int32_t frame_length(const FrameSpec& s) {
    return zau::header_frame_length(s.layer, s.version_id == zau::kMpeg1, frame_bitrate(s), frame_sampling_rate(s),
                                    s.padding_bit);
}

void append_frames(std::vector<uint8_t>& bytes, const FrameSpec& spec, int32_t count) {
    const uint32_t h = header_word(spec);
    // Header bytes go most significant first: a word of 0xFFFD8400 becomes FF FD 84 00.
    const Header header = {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    const std::vector<uint8_t> frames = silent_frames(header, frame_length(spec), count);
    bytes.insert(bytes.end(), frames.begin(), frames.end());
}

std::vector<FrameSpan> frame_spans(const std::vector<uint8_t>& bytes) {
    std::vector<FrameSpan> spans;
    size_t pos = 0;
    FrameSpec first{};
    while (pos + 4 <= bytes.size() && !parse_header(&bytes[pos], &first)) ++pos;
    FrameSpec h{};
    // If no header was found, pos is already too near the end and this loop does not run. Bit
    // rate, padding and mode may change between frames, so the length is worked out afresh for
    // each one.
    while (pos + 4 <= bytes.size() && parse_header(&bytes[pos], &h) && h.version_id == first.version_id &&
           h.layer == first.layer && h.sampling_frequency == first.sampling_frequency) {
        const size_t length = static_cast<size_t>(frame_length(h));
        if (pos + length > bytes.size()) break;
        spans.push_back(FrameSpan{pos, length});
        pos += length;
    }
    return spans;
}

std::vector<uint8_t> frame_bytes(const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans, size_t first,
                                 int64_t count) {
    if (first >= spans.size() || count == 0) return {};
    // A count past the end is cut to the last span: with 5 spans, first 3 and count 4, 7 > 5 gives
    // last = 4.
    const size_t last = count < 0 || first + static_cast<size_t>(count) > spans.size() ? spans.size() - 1
                                                                                       : first + static_cast<size_t>(count) - 1;
    const size_t begin = spans[first].offset;
    const size_t end = spans[last].offset + spans[last].length;
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

std::vector<uint8_t> silent_frames(const Header& header, int32_t length, int32_t count) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), header.begin(), header.end());
        // length counts the header too, so for 417 the 4 header bytes are followed by 413 zeros.
        bytes.resize(bytes.size() + static_cast<size_t>(length) - header.size(), 0);
    }
    return bytes;
}

}  // namespace zau_test
