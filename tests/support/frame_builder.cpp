#include "support/frame_builder.h"

#include <cstddef>

namespace zau_test {

namespace {

int32_t bitrate(const FrameSpec& s) {
    static const int32_t kMpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int32_t kLsf[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    if (s.version_id == 3) return kMpeg1[3 - s.layer][s.bitrate_index] * 1000;
    return kLsf[s.layer == 3 ? 0 : 1][s.bitrate_index] * 1000;
}

int32_t rate(const FrameSpec& s) {
    static const int32_t kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    return kRates[s.version_id][s.sampling_frequency];
}

}  // namespace

uint32_t header_word(const FrameSpec& s) {
    return 0xFFE00000u | (uint32_t(s.version_id) << 19) | (uint32_t(s.layer) << 17) | (uint32_t(s.protection_bit) << 16) |
           (uint32_t(s.bitrate_index) << 12) | (uint32_t(s.sampling_frequency) << 10) | (uint32_t(s.padding_bit) << 9) |
           (uint32_t(s.mode) << 6);
}

int32_t frame_length(const FrameSpec& s) {
    if (s.layer == 3) return (12 * bitrate(s) / rate(s) + s.padding_bit) * 4;
    if (s.layer == 1 && s.version_id != 3) return 72 * bitrate(s) / rate(s) + s.padding_bit;
    return 144 * bitrate(s) / rate(s) + s.padding_bit;
}

void append_frames(std::vector<uint8_t>& bytes, const FrameSpec& spec, int32_t count) {
    const uint32_t h = header_word(spec);
    for (int32_t i = 0; i < count; ++i) {
        for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(h >> shift));
        bytes.resize(bytes.size() + static_cast<size_t>(frame_length(spec) - 4), 0);
    }
}

}  // namespace zau_test
