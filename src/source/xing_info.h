// The encoder's Xing/Info frame: a Layer III frame without audio at the start of a stream,
// carrying the frame and byte counts, a table of contents for seeking, and (from LAME and
// encoders that follow it) the encoder delay and padding for gapless playback.
#pragma once

#include <cstdint>

#include "source/mpeg_header.h"

namespace zau {

struct XingInfo {
    int32_t frames = 0;   // audio frames after the info frame; 0 unknown
    int64_t bytes = 0;    // bytes of the stream from the info frame on; 0 unknown
    bool has_toc = false;
    uint8_t toc[100] = {};
    int32_t encoder_delay = -1;
    int32_t encoder_padding = -1;
    char encoder[10] = {};  // the encoder string of the LAME extension, zero-terminated
};

// Parses the info frame in frame (the whole frame whose header is given); false when the frame
// is not one.
bool parse_xing_frame(const uint8_t* frame, const MpegHeader& header, XingInfo* info);

// Seconds at a byte offset (counted from the info frame's first byte) and the offset of a time,
// through the table of contents: 100 points that give, for each percent of the duration, the
// offset as a fraction (of 256) of the stream's bytes, interpolated linearly in between.
double toc_time_at(const XingInfo& info, double duration, int64_t offset);
int64_t toc_offset_at(const XingInfo& info, double duration, double seconds);

}  // namespace zau
