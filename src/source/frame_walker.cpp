#include "source/frame_walker.h"

#include <cstring>

#include "source/audio_tags.h"
#include "source/frame_chain.h"

namespace zau {

namespace {

constexpr int32_t kId3v1Bytes = 128;
constexpr int32_t kId3v2HeaderBytes = 10;
constexpr int32_t kApeHeaderBytes = 32;
// Frames in a row that start a stream: of a new format at a frame's boundary, the frame and the
// next one; after damage, where false syncs are likelier, two of the current format or three of
// another; before any format is known, three (or fewer that end the data).
constexpr int32_t kConfirmFrames = 2;
constexpr int32_t kResyncFrames = 2;
constexpr int32_t kNewStreamFrames = 3;

// A header the decoder takes: not MPEG-2.5, and long enough for its side information.
bool decodable(const MpegHeader& h) {
    return h.version_id != 0 && h.frame_bytes >= 4 + h.side_info_bytes + (h.protected_by_crc ? 2 : 0);
}

bool usable_header(const uint8_t* p, MpegHeader* h) { return p[0] == 0xFF && parse_mpeg_header(p, h) && decodable(*h); }

// Bytes of the tag at offset (ID3v2, ID3v1, APE with its header), or 0. A tag that the data
// does not hold to its end is none.
int64_t tag_at(Lookahead& bytes, int64_t offset) {
    const uint8_t* p = bytes.at(offset, kId3v2HeaderBytes);
    if (!p) return 0;
    int64_t tag = 0;
    if (p[0] == 'I') {
        tag = id3v2_tag_bytes(p, "ID3");
    } else if (p[0] == 'T' && p[1] == 'A' && p[2] == 'G') {
        tag = kId3v1Bytes;
    } else if (p[0] == 'A' && (p = bytes.at(offset, kApeHeaderBytes)) != nullptr) {
        tag = ape_tag_bytes(p);
    }
    return tag > 0 && bytes.at(offset + tag - 1, 1) ? tag : 0;
}

}  // namespace

void FrameWalker::resume(int64_t offset, const MpegHeader& format) {
    offset_ = offset;
    has_format_ = true;
    key_ = format_key(format);
    has_last_header_ = false;
}

bool FrameWalker::repair_frame(WalkEvent* event) {
    const uint8_t* p = bytes_.at(offset_, 4);
    if (!has_last_header_ || !p) return false;
    uint8_t header[4] = {last_header_[0], last_header_[1], last_header_[2], last_header_[3]};
    // The damaged header's mode and its extension when they keep the channel count.
    if (((p[3] >> 6) == 3) == ((last_header_[3] >> 6) == 3)) header[3] = p[3];
    // The damaged header's own bit rate, else the frame before's.
    const int32_t own_index = p[2] >> 4;
    const int32_t order[2] = {own_index >= 1 && own_index <= 14 ? own_index : last_header_[2] >> 4, last_header_[2] >> 4};
    for (const int32_t index : order) {
        for (int32_t padding = 0; padding < 2; ++padding) {
            header[2] = static_cast<uint8_t>((index << 4) | (last_header_[2] & 0x0D) | (padding << 1));
            MpegHeader h;
            if (!parse_mpeg_header(header, &h) || format_key(h) != key_ || !decodable(h)) continue;
            const uint8_t* frame = bytes_.at(offset_, h.frame_bytes);
            if (!frame) continue;
            copy_.assign(frame, frame + h.frame_bytes);
            const uint8_t* next = bytes_.at(offset_ + h.frame_bytes, 4);
            MpegHeader following;
            const bool ends_right =
                next ? usable_header(next, &following) && format_key(following) == key_ : bytes_.at_end(offset_ + h.frame_bytes);
            if (!ends_right) continue;
            std::memcpy(copy_.data(), header, sizeof header);
            std::memcpy(last_header_, header, sizeof header);
            event->kind = WalkKind::Frame;
            event->header = h;
            event->bytes = h.frame_bytes;
            event->data = copy_.data();
            event->repaired = true;
            event->own_copy = true;
            offset_ += h.frame_bytes;
            return true;
        }
    }
    return false;
}

bool FrameWalker::frame_event(const MpegHeader& h, bool new_format, WalkEvent* event) {
    const uint8_t* frame = bytes_.at(offset_, h.frame_bytes);
    if (!frame) {
        if (bytes_.failed()) return false;
        int32_t left = 0;
        while (bytes_.at(offset_ + left, 1)) ++left;
        copy_.assign(static_cast<size_t>(h.frame_bytes), 0);
        std::memcpy(copy_.data(), bytes_.at(offset_, left), static_cast<size_t>(left));
        frame = copy_.data();
        event->missing = h.frame_bytes - left;
        event->own_copy = true;
    }
    std::memcpy(last_header_, frame, sizeof last_header_);
    has_last_header_ = true;
    has_format_ = true;
    key_ = format_key(h);
    event->new_format = new_format;
    event->bytes = h.frame_bytes;
    event->data = frame;
    event->kind = parse_xing_frame(frame, h, &event->info) ? WalkKind::InfoFrame : WalkKind::Frame;
    offset_ += h.frame_bytes - event->missing;
    return true;
}

bool FrameWalker::starts_stream(int64_t offset, int32_t new_format_frames) {
    const uint8_t* p = bytes_.at(offset, 4);
    MpegHeader h;
    if (!p || !usable_header(p, &h)) return false;
    const uint32_t key = format_key(h);
    if (has_format_ && key == key_) return chain_accepted(follow_chain(bytes_, offset, key, kResyncFrames, true));
    if (has_format_) return follow_chain(bytes_, offset, key, new_format_frames, true).end == ChainEnd::Enough;
    // Before any frame, a stream shorter than the run counts too.
    return chain_accepted(follow_chain(bytes_, offset, key, kNewStreamFrames, true));
}

int64_t FrameWalker::resync(int64_t from) {
    for (int64_t offset = from;; ++offset) {
        bytes_.release_before(offset);
        const uint8_t* p = bytes_.at(offset, 1);
        if (!p) return offset;
        // A copy: the look-ahead below may move the bytes.
        const uint8_t first = *p;
        if ((first == 0xFF && starts_stream(offset, kNewStreamFrames)) ||
            ((first == 'I' || first == 'T' || first == 'A') && tag_at(bytes_, offset) > 0)) {
            return offset;
        }
    }
}

bool FrameWalker::next(WalkEvent* event) {
    *event = WalkEvent{};
    bytes_.release_before(offset_);
    event->offset = offset_;
    if (bytes_.at_end(offset_)) return !bytes_.failed();
    const uint8_t* p = bytes_.at(offset_, 4);
    MpegHeader h{};
    const bool header = p && p[0] == 0xFF && parse_mpeg_header(p, &h);
    if (header && decodable(h)) {
        event->header = h;
        if (has_format_ && format_key(h) == key_) return frame_event(h, false, event);
        if (starts_stream(offset_, kConfirmFrames)) return frame_event(h, has_format_, event);
    }
    if (!p && bytes_.failed()) return false;
    const int64_t tag = tag_at(bytes_, offset_);
    if (tag > 0) {
        event->kind = WalkKind::Tag;
        event->bytes = tag;
        offset_ += tag;
        return !bytes_.failed();
    }
    if (repair_frame(event)) return true;
    event->kind = WalkKind::Damage;
    if (!p && bytes_.at(offset_, 1) && *bytes_.at(offset_, 1) == 0xFF) {
        event->damage = DamageKind::Cut;
    } else if (header && h.version_id == 0) {
        event->damage = DamageKind::Unsupported;
    } else if (header) {
        event->damage = DamageKind::FalseFrame;
    }
    const int64_t next = resync(offset_ + 1);
    event->bytes = next - offset_;
    offset_ = next;
    return !bytes_.failed();
}

}  // namespace zau
