#include "source/mpeg_header.h"

namespace zau {

namespace {

// kbit/s by table row and bitrate_index 1..14: MPEG-1 Layers I, II, III, then MPEG-2 and 2.5
// Layer I, then MPEG-2 and 2.5 Layers II and III.
constexpr int16_t kKbps[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

constexpr int32_t kRates[4][3] = {
    {11025, 12000, 8000},  // version_id 0: MPEG-2.5
    {0, 0, 0},             // version_id 1: reserved
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};

}  // namespace

bool parse_mpeg_header(const uint8_t* p, MpegHeader* header) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int32_t version_id = (p[1] >> 3) & 3;
    const int32_t layer_code = (p[1] >> 1) & 3;
    const int32_t bitrate_index = p[2] >> 4;
    const int32_t frequency = (p[2] >> 2) & 3;
    if (version_id == 1 || layer_code == 0 || bitrate_index == 0 || bitrate_index == 15 || frequency == 3) return false;

    MpegHeader h{};
    h.version_id = version_id;
    h.layer = 4 - layer_code;
    const bool mpeg1 = version_id == 3;
    const int32_t row = mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitrate = kKbps[row][bitrate_index] * 1000;
    h.sampling_rate = kRates[version_id][frequency];
    h.channels = (p[3] >> 6) == 3 ? 1 : 2;
    h.protected_by_crc = (p[1] & 1) == 0;
    const int32_t padding = (p[2] >> 1) & 1;
    switch (h.layer) {
        case 1:
            h.frame_bytes = (12 * h.bitrate / h.sampling_rate + padding) * 4;
            h.samples = 384;
            break;
        case 2:
            h.frame_bytes = 144 * h.bitrate / h.sampling_rate + padding;
            h.samples = 1152;
            break;
        default:
            h.frame_bytes = (mpeg1 ? 144 : 72) * h.bitrate / h.sampling_rate + padding;
            h.samples = mpeg1 ? 1152 : 576;
            h.side_info_bytes = mpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
            break;
    }
    // Sync, version, layer and sampling frequency.
    h.fixed = ((uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8)) & 0xFE0C00u;
    *header = h;
    return true;
}

const char* layer_codec_name(int32_t layer) {
    switch (layer) {
        case 1: return "mp1";
        case 2: return "mp2";
        default: return "mp3";
    }
}

}  // namespace zau
