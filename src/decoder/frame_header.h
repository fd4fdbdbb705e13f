// The MPEG audio frame header: its field codes by name, its bit rate and sampling rate tables
// and the lengths that follow from it. The decoder, the host-side sources and the tests all read
// headers through this one header-only module; it sees nothing but the public FrameHeader
// record, so every library compiles it without the decoder's state.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

// Header bits 18..17.
enum LayerCode : int32_t { kLayerReserved = 0, kLayerIII = 1, kLayerII = 2, kLayerI = 3 };

// Header bits 20..19.
enum VersionId : int32_t { kMpeg25 = 0, kVersionReserved = 1, kMpeg2 = 2, kMpeg1 = 3 };

// Header bits 7..6.
enum ChannelMode : int32_t { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kSingleChannel = 3 };

// Sync, version, layer and sampling frequency: the bits that repeat from frame to frame.
constexpr uint32_t kFixedHeaderMask = 0xFFFE0C00u;

// The layer's number, 1 for Layer I to 3 for Layer III (4 for the reserved code).
constexpr int32_t layer_number(int32_t layer) { return 4 - layer; }
constexpr LayerCode layer_of_number(int32_t number) { return static_cast<LayerCode>(4 - number); }

// Header bit 19: MPEG-1 rather than the lower sampling frequencies of MPEG-2 (and 2.5).
constexpr bool is_mpeg1(const FrameHeader& header) { return header.id == 1; }

constexpr int32_t channels_of_mode(int32_t mode) { return mode == kSingleChannel ? 1 : 2; }

// Layers I and II: the first subband coded once for both channels; 0 for a single channel.
constexpr int32_t bound_of_mode(int32_t mode, int32_t mode_extension) {
    switch (mode) {
        case kJointStereo: return 4 * mode_extension + 4;
        case kSingleChannel: return 0;
        default: return 32;
    }
}

// The 32-bit header word (first byte most significant) of four bytes.
constexpr uint32_t header_word_at(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether h starts with the 11 sync bits.
constexpr bool has_sync(uint32_t h) { return (h & 0xFFE00000u) == 0xFFE00000u; }

// Stores the coded fields of header word h, version_id included; the other fields stay.
inline void store_header_word(uint32_t h, FrameHeader& header) {
    header.id = (h >> 19) & 1;
    header.layer = (h >> 17) & 3;
    header.protection_bit = (h >> 16) & 1;
    header.bitrate_index = (h >> 12) & 15;
    header.sampling_frequency = (h >> 10) & 3;
    header.padding_bit = (h >> 9) & 1;
    header.private_bit = (h >> 8) & 1;
    header.mode = (h >> 6) & 3;
    header.mode_extension = (h >> 4) & 3;
    header.copyright = (h >> 3) & 1;
    header.original_copy = (h >> 2) & 1;
    header.emphasis = h & 3;
    header.version_id = static_cast<int32_t>((h >> 19) & 3);
}

// The header word of the coded fields (version from version_id), each masked to its width.
constexpr uint32_t header_word(const FrameHeader& header) {
    return 0xFFE00000u | (uint32_t(header.version_id) & 3) << 19 | (uint32_t{header.layer} & 3) << 17 |
           (uint32_t{header.protection_bit} & 1) << 16 | (uint32_t{header.bitrate_index} & 15) << 12 |
           (uint32_t{header.sampling_frequency} & 3) << 10 | (uint32_t{header.padding_bit} & 1) << 9 |
           (uint32_t{header.private_bit} & 1) << 8 | (uint32_t{header.mode} & 3) << 6 |
           (uint32_t{header.mode_extension} & 3) << 4 | (uint32_t{header.copyright} & 1) << 3 |
           (uint32_t{header.original_copy} & 1) << 2 | (uint32_t{header.emphasis} & 3);
}

// Bit/s by table row and bitrate_index: MPEG-1 Layers I, II, III, then the lower sampling
// frequencies' Layer I, then their Layers II and III.
inline constexpr int32_t kHeaderBitrates[5][16] = {
    {0, 32000, 64000, 96000, 128000, 160000, 192000, 224000, 256000, 288000, 320000, 352000, 384000, 416000, 448000, 0},
    {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000, 0},
    {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 0},
    {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 176000, 192000, 224000, 256000, 0},
    {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 0},
};

inline constexpr int32_t kHeaderSamplingRates[4][4] = {
    {11025, 12000, 8000, 0},   // MPEG-2.5
    {0, 0, 0, 0},              // reserved
    {22050, 24000, 16000, 0},  // MPEG-2
    {44100, 48000, 32000, 0},  // MPEG-1
};

// Bit/s by version_id, layer code and bitrate_index; 0 for free format, index 15, the reserved
// layer and the reserved version.
constexpr int32_t header_bitrate(int32_t version_id, int32_t layer, int32_t bitrate_index) {
    if (version_id < 0 || version_id > 3 || version_id == kVersionReserved || layer < kLayerIII || layer > kLayerI ||
        bitrate_index < 0 || bitrate_index > 15) {
        return 0;
    }
    const int32_t row = version_id == kMpeg1 ? layer_number(layer) - 1 : (layer == kLayerI ? 3 : 4);
    return kHeaderBitrates[row][bitrate_index];
}

// Hz by version_id and sampling_frequency; 0 for index 3 and the reserved version.
constexpr int32_t header_sampling_rate(int32_t version_id, int32_t sampling_frequency) {
    if (version_id < 0 || version_id > 3 || sampling_frequency < 0 || sampling_frequency > 3) return 0;
    return kHeaderSamplingRates[version_id][sampling_frequency];
}

// Bytes of a frame, header included, at bitrate bit/s and rate Hz (rate not 0).
constexpr int32_t header_frame_length(int32_t layer, bool mpeg1, int32_t bitrate, int32_t rate, int32_t padding) {
    switch (layer) {
        case kLayerI: return (12 * bitrate / rate + padding) * 4;
        case kLayerII: return 144 * bitrate / rate + padding;
        default: return (mpeg1 ? 144 : 72) * bitrate / rate + padding;
    }
}

// Layer III: bytes of side information; 0 for Layers I and II.
constexpr int32_t header_side_info_length(int32_t layer, bool mpeg1, int32_t channels) {
    if (layer == kLayerI || layer == kLayerII) return 0;
    if (mpeg1) return channels == 1 ? 17 : 32;
    return channels == 1 ? 9 : 17;
}

// Samples per channel that a frame holds.
constexpr int32_t samples_per_frame(int32_t layer, bool mpeg1) {
    if (layer == kLayerI) return 384;
    if (layer == kLayerII || mpeg1) return 1152;
    return 576;
}

}  // namespace zau
