#include "source/xing_info.h"

#include <cstring>

namespace zau {

namespace {

constexpr uint32_t kHasFrames = 1;
constexpr uint32_t kHasBytes = 2;
constexpr uint32_t kHasToc = 4;
constexpr uint32_t kHasQuality = 8;
constexpr int32_t kLameExtensionBytes = 36;

uint32_t big_endian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The encoder strings whose extension carries the delay and padding fields.
bool lame_style_encoder(const uint8_t* p) {
    return std::memcmp(p, "LAME", 4) == 0 || std::memcmp(p, "Lavc", 4) == 0 || std::memcmp(p, "Lavf", 4) == 0;
}

// The TOC entry i as a fraction of 256, entry 100 being the end.
double toc_point(const XingInfo& info, int32_t i) { return i >= 100 ? 256.0 : info.toc[i]; }

}  // namespace

bool parse_xing_frame(const uint8_t* frame, const MpegHeader& header, XingInfo* info) {
    if (header.layer != kLayerIII) return false;
    int32_t at = 4 + header.side_info_bytes + (header.protected_by_crc ? 2 : 0);
    if (at + 8 > header.frame_bytes) return false;
    if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) return false;
    const uint32_t flags = big_endian32(frame + at + 4);
    at += 8;
    XingInfo parsed;
    const int32_t fields = (flags & kHasFrames ? 4 : 0) + (flags & kHasBytes ? 4 : 0) + (flags & kHasToc ? 100 : 0) +
                           (flags & kHasQuality ? 4 : 0);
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
        // A table that never rises cannot place anything.
        parsed.has_toc = parsed.toc[99] > parsed.toc[0];
        for (int32_t i = 1; i < 100 && parsed.has_toc; ++i) parsed.has_toc = parsed.toc[i] >= parsed.toc[i - 1];
        at += 100;
    }
    if (flags & kHasQuality) at += 4;
    if (at + kLameExtensionBytes <= header.frame_bytes && lame_style_encoder(frame + at)) {
        std::memcpy(parsed.encoder, frame + at, 9);
        for (char& c : parsed.encoder) {
            if (c != '\0' && (c < 0x20 || c > 0x7E)) c = '?';
        }
        const uint8_t* gap = frame + at + 21;
        parsed.encoder_delay = (gap[0] << 4) | (gap[1] >> 4);
        parsed.encoder_padding = ((gap[1] & 0x0F) << 8) | gap[2];
    }
    *info = parsed;
    return true;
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
