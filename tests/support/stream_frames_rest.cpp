/*
 * Finds, cuts out and makes frames using its own reading of the header bits and its own rate
 * tables, with no call into the decoder. frame_spans passes each position through parse, then
 * length_of, and steps on by the result. Its spans tell frame_bytes where to cut. silent_frames
 * needs neither, as its caller gives the length.
 */
#include "support/stream_frames_rest.h"

namespace zau_test {

namespace {

struct Fields {
    int version_id, layer, bitrate_index, sampling_frequency, padding;
};

// f is filled as soon as the 11 sync bits match, before the fields are judged. length_of indexes
// its tables without checks, so give it only fields for which this returned true.
bool parse(const uint8_t* p, Fields* f) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    *f = Fields{(p[1] >> 3) & 3, (p[1] >> 1) & 3, p[2] >> 4, (p[2] >> 2) & 3, (p[2] >> 1) & 1};
    return f->version_id >= 2 && f->layer != 0 && f->bitrate_index != 0 && f->bitrate_index != 15 &&
           f->sampling_frequency != 3;
}

// ISO/IEC 11172-3 and 13818-3 bit rates in kbit/s, by MPEG-1 or not, layer (I, II, III), index.
size_t length_of(const Fields& f) {
    static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int kKbps[2][3][15] = {
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}};
    const int mpeg1 = f.version_id == 3;
    // Header codes run backwards: 3 (Layer I) becomes row 0 and 1 (Layer III) row 2.
    const int layer = 3 - f.layer;
    const int rate = kRates[mpeg1][f.sampling_frequency];
    const int bitrate = kKbps[mpeg1][layer][f.bitrate_index] * 1000;
    if (layer == 0) return static_cast<size_t>((12 * bitrate / rate + f.padding) * 4);
    // An MPEG-2 Layer III frame holds 576 samples, half of MPEG-1's 1152, hence 72 (576 / 8) in
    // place of 144.
    if (layer == 2 && !mpeg1) return static_cast<size_t>(72 * bitrate / rate + f.padding);
    return static_cast<size_t>(144 * bitrate / rate + f.padding);
}

}  // namespace

std::vector<FrameSpan> frame_spans(const std::vector<uint8_t>& bytes) {
    std::vector<FrameSpan> spans;
    size_t pos = 0;
    Fields first{};
    while (pos + 4 <= bytes.size() && !parse(&bytes[pos], &first)) ++pos;
    Fields f{};
    while (pos + 4 <= bytes.size() && parse(&bytes[pos], &f) && f.version_id == first.version_id &&
           f.layer == first.layer && f.sampling_frequency == first.sampling_frequency) {
        const size_t length = length_of(f);
        if (pos + length > bytes.size()) break;
        spans.push_back(FrameSpan{pos, length});
        pos += length;
    }
    return spans;
}

std::vector<uint8_t> frame_bytes(const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans,
                                 size_t first, int64_t count) {
    // This also catches an empty spans, before spans.size() - 1 below could wrap around.
    if (first >= spans.size() || count == 0) return {};
    const size_t last = count < 0 || first + static_cast<size_t>(count) > spans.size()
                            ? spans.size() - 1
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
        bytes.resize(bytes.size() + static_cast<size_t>(length) - header.size(), 0);
    }
    return bytes;
}

}  // namespace zau_test
