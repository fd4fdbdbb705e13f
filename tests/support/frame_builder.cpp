#include "support/frame_builder.h"

namespace zau_test {

bool parse_header(const uint8_t* p, FrameSpec* spec) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    *spec = FrameSpec{(p[1] >> 3) & 3, (p[1] >> 1) & 3, p[1] & 1, p[2] >> 4, (p[2] >> 2) & 3, (p[2] >> 1) & 1, p[3] >> 6};
    return spec->version_id >= 2 && spec->layer != 0 && spec->bitrate_index != 0 && spec->bitrate_index != 15 &&
           spec->sampling_frequency != 3;
}

int32_t frame_bitrate(const FrameSpec& s) {
    static const int32_t kMpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int32_t kLsf[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    if (s.version_id == 3) return kMpeg1[3 - s.layer][s.bitrate_index] * 1000;
    return kLsf[s.layer == 3 ? 0 : 1][s.bitrate_index] * 1000;
}

int32_t frame_sampling_rate(const FrameSpec& s) {
    static const int32_t kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    return kRates[s.version_id][s.sampling_frequency];
}

uint32_t header_word(const FrameSpec& s) {
    return 0xFFE00000u | (uint32_t(s.version_id) << 19) | (uint32_t(s.layer) << 17) | (uint32_t(s.protection_bit) << 16) |
           (uint32_t(s.bitrate_index) << 12) | (uint32_t(s.sampling_frequency) << 10) | (uint32_t(s.padding_bit) << 9) |
           (uint32_t(s.mode) << 6);
}

int32_t frame_length(const FrameSpec& s) {
    const int32_t bitrate = frame_bitrate(s);
    const int32_t rate = frame_sampling_rate(s);
    if (s.layer == 3) return (12 * bitrate / rate + s.padding_bit) * 4;
    if (s.layer == 1 && s.version_id != 3) return 72 * bitrate / rate + s.padding_bit;
    return 144 * bitrate / rate + s.padding_bit;
}

void append_frames(std::vector<uint8_t>& bytes, const FrameSpec& spec, int32_t count) {
    const uint32_t h = header_word(spec);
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
    while (pos + 4 <= bytes.size() && parse_header(&bytes[pos], &h) && h.version_id == first.version_id &&
           h.layer == first.layer && h.sampling_frequency == first.sampling_frequency) {
        const size_t length = static_cast<size_t>(frame_length(h));
        if (pos + length > bytes.size()) break;
        spans.push_back(FrameSpan{pos, length});
        pos += length;
    }
    return spans;
}

std::vector<uint8_t> frame_bytes(const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans,
                                 size_t first, int64_t count) {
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
