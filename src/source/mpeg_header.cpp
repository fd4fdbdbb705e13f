/*
 * Turns the four bytes of a frame header into the lengths, rates and layout the sources need,
 * refusing unusable fields before the lookups that depend on them, and gives a layer's codec name.
 */
#include "source/mpeg_header.h"

namespace zau {

bool parse_mpeg_header(const uint8_t* p, MpegHeader* header) {
    const uint32_t word = header_word_at(p);
    if (!has_sync(word)) return false;
    FrameHeader fields{};
    store_header_word(word, fields);
    // Bitrate index 0 is free format and 15 is forbidden; sampling index 3 is reserved.
    if (fields.version_id == kVersionReserved || fields.layer == kLayerReserved || fields.bitrate_index == 0 ||
        fields.bitrate_index == 15 || fields.sampling_frequency == 3) {
        return false;
    }

    MpegHeader h{};
    const bool mpeg1 = is_mpeg1(fields);
    h.version_id = fields.version_id;
    h.layer = static_cast<LayerCode>(fields.layer);
    h.bitrate = header_bitrate(fields.version_id, fields.layer, fields.bitrate_index);
    h.sampling_rate = header_sampling_rate(fields.version_id, fields.sampling_frequency);
    h.channels = channels_of_mode(fields.mode);
    h.protected_by_crc = fields.protection_bit == 0;
    // An MPEG-1 Layer III frame of 128000 bit/s at 44100 Hz has 417 bytes, or 418 with padding.
    h.frame_bytes = header_frame_length(h.layer, mpeg1, h.bitrate, h.sampling_rate, fields.padding_bit);
    h.samples = samples_per_frame(h.layer, mpeg1);
    h.side_info_bytes = header_side_info_length(h.layer, mpeg1, h.channels);
    h.fixed = word & kFixedHeaderMask;
    *header = h;
    return true;
}

const char* layer_codec_name(LayerCode layer) {
    switch (layer) {
        case kLayerI: return "mp1";
        case kLayerII: return "mp2";
        default: return "mp3";
    }
}

}  // namespace zau
