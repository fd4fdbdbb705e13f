// The encoder's info frame: a Layer III frame without audio at the start of a stream. Two forms:
// Xing/Info (LAME and the encoders that follow it), carrying the frame and byte counts, a
// 100-point table of contents and, in LAME's extension, the encoder delay, padding and
// ReplayGain; and VBRI (Fraunhofer), carrying the counts and a table of segment sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "source/mpeg_header.h"

namespace zau {

enum class InfoFrameKind { Xing, Info, Vbri };

// A ReplayGain field of LAME's extension.
struct ReplayGain {
    bool present = false;
    int32_t originator = 0;  // 1 artist, 2 user, 3 automatic (the encoder)
    double gain_db = 0.0;
};

struct XingInfo {
    InfoFrameKind kind = InfoFrameKind::Xing;
    int32_t frames = 0;  // audio frames after the info frame; 0 unknown
    int64_t bytes = 0;   // bytes of the stream from the info frame on; 0 unknown
    bool has_toc = false;
    uint8_t toc[100] = {};  // Xing's table, or the VBRI table brought into the same form
    int32_t encoder_delay = -1;
    int32_t encoder_padding = -1;
    char encoder[10] = {};  // the encoder string of the LAME extension, zero-terminated

    // LAME's extension (has_lame_tag): the peak amplitude (1.0 full scale; 0 when not
    // measured) and the track (radio) and album (audiophile) gains.
    bool has_lame_tag = false;
    double peak = 0.0;
    ReplayGain track_gain;
    ReplayGain album_gain;

    // VBRI: the version and delay fields, and the table: each entry is the size in bytes of a
    // segment of vbri_frames_per_entry frames, the first starting with the info frame.
    int32_t vbri_version = 0;
    int32_t vbri_delay = 0;
    int32_t vbri_frames_per_entry = 0;
    std::vector<int64_t> vbri_segment_bytes;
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
