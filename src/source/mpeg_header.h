// Frame headers as the sources read them: enough to find the first frame of an elementary
// stream, walk from frame to frame, and describe the stream. MPEG-2.5 headers are recognised
// (so that such a stream is found and then refused by the decoder); free-format headers are not,
// since their frame length cannot be known from the header.
#pragma once

#include <cstdint>

#include "decoder/frame_header.h"

namespace zau {

struct MpegHeader {
    int32_t version_id;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    LayerCode layer;
    int32_t bitrate;        // bit/s
    int32_t sampling_rate;  // Hz
    int32_t channels;
    int32_t protected_by_crc;  // 1 when a CRC follows the header
    int32_t frame_bytes;
    int32_t samples;          // per channel
    int32_t side_info_bytes;  // Layer III only, else 0
    uint32_t fixed;           // the bits that stay the same from frame to frame of one stream
};

// Parses the four bytes at p; false when they are not the header of a frame with a length.
bool parse_mpeg_header(const uint8_t* p, MpegHeader* header);

// Short codec name of a layer: "mp1", "mp2" or "mp3".
const char* layer_codec_name(LayerCode layer);

}  // namespace zau
