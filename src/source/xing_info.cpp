#include "source/xing_info.h"

#include <algorithm>
#include <cstring>

namespace zau {

namespace {

constexpr uint32_t kHasFrames = 1;
constexpr uint32_t kHasBytes = 2;
constexpr uint32_t kHasToc = 4;
constexpr uint32_t kHasQuality = 8;
constexpr int32_t kLameExtensionBytes = 36;
// VBRI sits after 32 bytes of side information whatever the mode, as does LAME's Xing/Info in
// stereo MPEG-1; neither moves when the header announces a CRC.
constexpr int32_t kVbriOffset = 4 + 32;
constexpr int32_t kVbriFixedBytes = 26;
// LAME's peak amplitude is a fixed-point number with 23 fraction bits.
constexpr double kPeakScale = 8388608.0;

uint32_t big_endian16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

uint32_t big_endian32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// The encoder strings whose extension carries the delay and padding fields.
bool lame_style_encoder(const uint8_t* p) {
    return std::memcmp(p, "LAME", 4) == 0 || std::memcmp(p, "Lavc", 4) == 0 || std::memcmp(p, "Lavf", 4) == 0;
}

// A gain field: 3 bits name (1 track, 2 album), 3 bits originator, a sign bit and 9 bits of
// tenths of a decibel.
ReplayGain replay_gain(const uint8_t* p, uint32_t name) {
    const uint32_t field = big_endian16(p);
    ReplayGain gain;
    gain.originator = static_cast<int32_t>((field >> 10) & 7);
    gain.present = (field >> 13) == name && gain.originator != 0;
    const double tenths = field & 0x1FF;
    gain.gain_db = (field & 0x200 ? -tenths : tenths) / 10.0;
    if (!gain.present) gain = ReplayGain{};
    return gain;
}

// LAME's extension: 36 bytes starting with the encoder string.
void parse_lame_extension(const uint8_t* p, XingInfo* info) {
    info->has_lame_tag = true;
    std::memcpy(info->encoder, p, 9);
    for (char& c : info->encoder) {
        if (c != '\0' && (c < 0x20 || c > 0x7E)) c = '?';
    }
    info->peak = big_endian32(p + 11) / kPeakScale;
    info->track_gain = replay_gain(p + 15, 1);
    info->album_gain = replay_gain(p + 17, 2);
    const uint8_t* gap = p + 21;
    info->encoder_delay = (gap[0] << 4) | (gap[1] >> 4);
    info->encoder_padding = ((gap[1] & 0x0F) << 8) | gap[2];
}

// A table is usable when it rises from its start and never falls.
bool toc_rises(const uint8_t* toc) {
    if (toc[99] <= toc[0]) return false;
    for (int32_t i = 1; i < 100; ++i) {
        if (toc[i] < toc[i - 1]) return false;
    }
    return true;
}

bool parse_xing(const uint8_t* frame, const MpegHeader& header, XingInfo* info) {
    int32_t at = 4 + header.side_info_bytes;
    if (at + 8 > header.frame_bytes) return false;
    const bool xing = std::memcmp(frame + at, "Xing", 4) == 0;
    if (!xing && std::memcmp(frame + at, "Info", 4) != 0) return false;
    const uint32_t flags = big_endian32(frame + at + 4);
    at += 8;
    XingInfo parsed;
    parsed.kind = xing ? InfoFrameKind::Xing : InfoFrameKind::Info;
    const int32_t fields =
        (flags & kHasFrames ? 4 : 0) + (flags & kHasBytes ? 4 : 0) + (flags & kHasToc ? 100 : 0) + (flags & kHasQuality ? 4 : 0);
    if (at + fields > header.frame_bytes) return false;
    if (flags & kHasFrames) {
        parsed.frames = static_cast<int32_t>(big_endian32(frame + at) & 0x7FFFFFFF);
        at += 4;
    }
    if (flags & kHasBytes) {
        parsed.bytes = big_endian32(frame + at);
        at += 4;
    }
    if (flags & kHasToc) {
        std::memcpy(parsed.toc, frame + at, sizeof parsed.toc);
        parsed.has_toc = toc_rises(parsed.toc);
        at += 100;
    }
    if (flags & kHasQuality) at += 4;
    if (at + kLameExtensionBytes <= header.frame_bytes && lame_style_encoder(frame + at)) {
        parse_lame_extension(frame + at, &parsed);
    }
    *info = std::move(parsed);
    return true;
}

// The VBRI table as 100 points: for each percent of the audio frames, the offset of its frame
// (interpolated within its segment, the info frame being frame 0 of the first segment), as a
// fraction of 256 of the stream's bytes.
void vbri_points(XingInfo* info) {
    const auto& segments = info->vbri_segment_bytes;
    if (segments.empty() || info->frames <= 0 || info->vbri_frames_per_entry <= 0 || info->bytes <= 0) return;
    std::vector<double> starts(segments.size() + 1, 0.0);
    for (size_t k = 0; k < segments.size(); ++k) starts[k + 1] = starts[k] + static_cast<double>(segments[k]);
    for (int32_t p = 0; p < 100; ++p) {
        const double segment = (static_cast<double>(p) * info->frames / 100.0 + 1.0) / info->vbri_frames_per_entry;
        const size_t k = static_cast<size_t>(segment);
        const double offset = k >= segments.size() ? starts.back() : starts[k] + (segment - k) * static_cast<double>(segments[k]);
        info->toc[p] = static_cast<uint8_t>(std::min(255.0, offset * 256.0 / static_cast<double>(info->bytes)));
    }
    info->has_toc = toc_rises(info->toc);
}

bool parse_vbri(const uint8_t* frame, const MpegHeader& header, XingInfo* info) {
    if (kVbriOffset + kVbriFixedBytes > header.frame_bytes) return false;
    const uint8_t* p = frame + kVbriOffset;
    if (std::memcmp(p, "VBRI", 4) != 0) return false;
    XingInfo parsed;
    parsed.kind = InfoFrameKind::Vbri;
    parsed.vbri_version = static_cast<int32_t>(big_endian16(p + 4));
    parsed.vbri_delay = static_cast<int32_t>(big_endian16(p + 6));
    parsed.bytes = big_endian32(p + 10);
    parsed.frames = static_cast<int32_t>(big_endian32(p + 14) & 0x7FFFFFFF);
    const int32_t entries = static_cast<int32_t>(big_endian16(p + 18));
    const uint32_t scale = big_endian16(p + 20);
    const int32_t entry_bytes = static_cast<int32_t>(big_endian16(p + 22));
    parsed.vbri_frames_per_entry = static_cast<int32_t>(big_endian16(p + 24));
    // A table that does not fit in the frame, or of entries wider than 4 bytes, is not read.
    if (entry_bytes >= 1 && entry_bytes <= 4 && kVbriOffset + kVbriFixedBytes + entries * entry_bytes <= header.frame_bytes) {
        parsed.vbri_segment_bytes.reserve(static_cast<size_t>(entries));
        for (int32_t i = 0; i < entries; ++i) {
            const uint8_t* e = p + kVbriFixedBytes + i * entry_bytes;
            uint32_t value = 0;
            for (int32_t b = 0; b < entry_bytes; ++b) value = (value << 8) | e[b];
            parsed.vbri_segment_bytes.push_back(static_cast<int64_t>(value) * scale);
        }
        vbri_points(&parsed);
    }
    *info = std::move(parsed);
    return true;
}

// The TOC entry i as a fraction of 256, entry 100 being the end.
double toc_point(const XingInfo& info, int32_t i) { return i >= 100 ? 256.0 : info.toc[i]; }

}  // namespace

bool parse_xing_frame(const uint8_t* frame, const MpegHeader& header, XingInfo* info) {
    if (header.layer != kLayerIII) return false;
    return parse_xing(frame, header, info) || parse_vbri(frame, header, info);
}

double toc_time_at(const XingInfo& info, double duration, int64_t offset) {
    if (offset <= 0 || info.bytes <= 0) return 0.0;
    const double point = static_cast<double>(offset) * 256.0 / static_cast<double>(info.bytes);
    if (point >= 256.0) return duration;
    int32_t i = 0;
    while (i < 99 && toc_point(info, i + 1) <= point) ++i;
    const double low = toc_point(info, i);
    const double high = toc_point(info, i + 1);
    const double percent = high > low ? i + (point - low) / (high - low) : i;
    return percent * duration / 100.0;
}

int64_t toc_offset_at(const XingInfo& info, double duration, double seconds) {
    if (seconds <= 0 || duration <= 0) return 0;
    const double percent = seconds * 100.0 / duration;
    if (percent >= 100.0) return info.bytes;
    const int32_t i = static_cast<int32_t>(percent);
    const double point = toc_point(info, i) + (toc_point(info, i + 1) - toc_point(info, i)) * (percent - i);
    return static_cast<int64_t>(point * static_cast<double>(info.bytes) / 256.0);
}

}  // namespace zau
