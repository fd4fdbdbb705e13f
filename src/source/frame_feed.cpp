/*
 * Hands a decoder the frames found by the walk, packed into chunks of whole frames. The walker
 * yields events, the splitter places each frame in a track, and one accepted frame is held as
 * pending until a read copies it out. Each copied frame leaves a record, and damage, repairs and
 * track changes are queued as events stamped with the number of frames delivered before them. At a
 * segment start reads give nothing until open_segment() is called. prime() comes first, since
 * stream_info() reports the format it finds.
 */
#include "source/frame_feed.h"

#include <algorithm>
#include <cstring>

#include "source/byte_source.h"

namespace zau {

namespace {

constexpr int32_t kStreamId = 0x1C0;

int32_t event_kind(DamageKind damage) {
    switch (damage) {
        case DamageKind::FalseFrame: return ZAUREADER_EVENT_FALSE_FRAME;
        case DamageKind::Unsupported: return ZAUREADER_EVENT_UNSUPPORTED;
        case DamageKind::Cut: return ZAUREADER_EVENT_CUT;
        default: return ZAUREADER_EVENT_SKIPPED;
    }
}

}  // namespace

// Rounds to the nearest whole frame but never below one: with 417-byte frames, 1000 bytes give
// (1000 + 208) / 417 = 2, and 1100 bytes give 3. Without a known frame length, a region that is
// not empty counts as one frame.
int64_t frames_in(int64_t bytes, const MpegHeader& format) {
    if (format.frame_bytes <= 0) return bytes > 0 ? 1 : 0;
    return std::max<int64_t>(1, (bytes + format.frame_bytes / 2) / format.frame_bytes);
}

FrameFeed::FrameFeed(ForwardInput& input, int64_t start, bool gapless) : bytes_(input), walker_(bytes_, start), split_(gapless) {}

void FrameFeed::note(const WalkEvent& event, const Placement& placement) {
    ZauReaderEvent e{};
    e.offset = event.offset;
    // Events belong to the newest track; damage met before there is a track goes to track 0.
    e.track = std::max<int32_t>(0, static_cast<int32_t>(split_.tracks().size()) - 1);
    if (event.kind == WalkKind::Damage) {
        e.kind = event_kind(event.damage);
        e.bytes = event.bytes;
        // last_format_ is still the format of the frame before the damage, because walk_to_frame()
        // updates it only after this call.
        e.frames_lost = event.damage == DamageKind::Cut ? 1 : frames_in(event.bytes, last_format_);
        if (event.damage == DamageKind::Unsupported) met_unsupported_ = true;
        events_.push_back(Noted{delivered_, e});
        return;
    }
    if (event.repaired) {
        e.kind = ZAUREADER_EVENT_REPAIRED;
        e.bytes = 4;
        events_.push_back(Noted{delivered_, e});
    }
    if (event.missing > 0) {
        e.kind = ZAUREADER_EVENT_CUT;
        // The place where the data ends: a 400-byte frame at 1000 with 150 bytes missing gives
        // 1250.
        e.offset = event.offset + event.bytes - event.missing;
        e.bytes = event.missing;
        events_.push_back(Noted{delivered_, e});
    }
    // The splitter has already placed this frame, so a size of 1 means the stream's first track,
    // which is not announced.
    if (!placement.new_track || split_.tracks().size() == 1) return;
    e.sampling_rate = event.header.sampling_rate;
    e.channels = event.header.channels;
    e.kind = ZAUREADER_EVENT_TRACK;
    events_.push_back(Noted{delivered_, e});
    if (event.new_format) {
        e.kind = ZAUREADER_EVENT_FORMAT_CHANGE;
        events_.push_back(Noted{delivered_, e});
    }
}

bool FrameFeed::walk_to_frame() {
    // A pending frame stays until read() takes it, so repeated calls do not move the walk.
    while (!has_pending_) {
        if (!walker_.next(&pending_) || pending_.kind == WalkKind::End) return false;
        if (pending_.kind == WalkKind::Tag) continue;
        const Placement placement = split_.place(pending_);
        note(pending_, placement);
        if (pending_.kind == WalkKind::Damage) continue;
        last_format_ = pending_.header;
        // Set even when this frame is not delivered, and kept across the loop, so the restart
        // falls on the next frame that is.
        if (placement.new_segment) restart_before_ = true;
        if (!placement.deliver) continue;
        pending_place_ = placement;
        has_pending_ = true;
    }
    return true;
}

bool FrameFeed::prime() {
    if (!walk_to_frame()) return false;
    first_format_ = pending_.header;
    // The first frame needs no restart before it.
    restart_before_ = false;
    return true;
}

void FrameFeed::open_segment() {
    // Positions asked for before the next read then refer to the new segment instead of the last
    // chunk.
    if (has_pending_) chunk_offset_ = pending_.offset;
    waiting_ = false;
    // Left set, this would make the next read stop at the same pending frame again.
    restart_before_ = false;
}

bool FrameFeed::resume_at(int64_t offset, const std::vector<Track>& tracks, int32_t track, int64_t index) {
    // Comes before any change to the walk, the splitter or the queues, so a refused move leaves
    // those as they were.
    if (!bytes_.restart(offset)) return false;
    walker_.resume(offset, tracks[static_cast<size_t>(track)].format);
    split_.resume(tracks, track, index);
    has_pending_ = false;
    chunk_offset_ = offset;
    records_.clear();
    events_.clear();
    // Event stamps count from the resume point, in step with the emptied queues.
    delivered_ = 0;
    last_format_ = tracks[static_cast<size_t>(track)].format;
    open_segment();
    return true;
}

bool FrameFeed::take_record(FrameRecord* record) {
    if (records_.empty()) return false;
    *record = records_.front();
    records_.pop_front();
    return true;
}

int64_t FrameFeed::drop_records(FrameRecord* first) {
    const int64_t dropped = static_cast<int64_t>(records_.size());
    // *first is left untouched when nothing was dropped.
    if (dropped > 0) *first = records_.front();
    records_.clear();
    return dropped;
}

void FrameFeed::read(InputWindow* window, int32_t* count) {
    const int32_t limit = std::min(*count, static_cast<int32_t>(ZAUSOURCE_DEFAULT_CHUNK));
    int32_t filled = 0;
    int64_t next = -1;
    while (!waiting_ && walk_to_frame()) {
        // The segment that opens the stream has no earlier frames to finish, so it passes without
        // waiting.
        if (restart_before_ && delivered_any_) {
            waiting_ = true;
            break;
        }
        const int32_t size = static_cast<int32_t>(pending_.bytes);
        // A chunk holds only frames that adjoin in the input, because positions are computed as
        // chunk start plus offset. After a 417-byte frame at 1000 the next must lie at 1417; if a
        // tag sits between, the chunk ends and the frame stays pending for the next read.
        if (filled + size > limit || (next >= 0 && pending_.offset != next)) break;
        // A cut or repaired frame exists in full only in the walker's copy; the input still has
        // the damaged or short bytes.
        const uint8_t* frame = pending_.own_copy ? pending_.data : bytes_.at(pending_.offset, size);
        if (!frame) break;
        if (filled == 0) chunk_offset_ = pending_.offset;
        std::memcpy(window->data_start + filled, frame, static_cast<size_t>(size));
        records_.push_back(FrameRecord{pending_place_.track, pending_place_.index, pending_.offset});
        filled += size;
        next = pending_.offset + size;
        has_pending_ = false;
        restart_before_ = false;
        delivered_any_ = true;
        ++delivered_;
    }
    if (bytes_.failed()) fail(ZAUSOURCE_ERR_READ, "read error: " + bytes_.failure());
    *count = filled;
}

int32_t FrameFeed::stream_list(StreamList* list) {
    list->kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    // The count below is 1 even when the caller gave no room for the entry.
    if (list->capacity > 0 && list->entries) list->entries[0] = StreamListEntry{kStreamId, 0, ZAU_STREAM_TYPE_AUDIO};
    list->filled = 1;
    return 0;
}

// Positions are byte offsets of the input; only the reader moves the feed.
int32_t FrameFeed::abs_position(int32_t offset, AbsPosition* out) {
    // A negative offset counts as 0: with a chunk at 5000, -3 gives 5000 and 100 gives 5100.
    encode_position(chunk_offset_ + std::max(offset, 0), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t FrameFeed::move_to_abs(const AbsPosition&) { return ZAU_ERR_SOURCE_MOVE_REFUSED; }

int32_t FrameFeed::rate_position(int32_t offset, RatePosition* out) {
    encode_position(chunk_offset_ + std::max(offset, 0), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t FrameFeed::move_to_rate(const RatePosition&) { return ZAU_ERR_SOURCE_MOVE_REFUSED; }

int32_t FrameFeed::time_position(int32_t, double*) { return ZAU_ERR_SOURCE_QUERY_FAILED; }

int32_t FrameFeed::move_to_time(double) { return ZAU_ERR_SOURCE_MOVE_REFUSED; }

int32_t FrameFeed::get_property(int32_t property, int32_t* value) {
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: *value = kStreamId; return 0;
        case ZAU_PROPERTY_BITRATE: *value = bitrate_; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

int32_t FrameFeed::set_property(int32_t property, int32_t* value) {
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: return *value == kStreamId ? 0 : ZAU_ERR_INVALID_ARGUMENT;
        // Only stored for the getter; the frames delivered and stream_info() do not depend on it.
        case ZAU_PROPERTY_BITRATE: bitrate_ = *value; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

int32_t FrameFeed::edit_time_position(int32_t*, double* seconds) {
    *seconds = 0.0;
    return 0;
}

// Describes the first frame's format throughout, even after a later track changes it.
bool FrameFeed::stream_info(int32_t index, ZauSourceStreamInfo* info) const {
    if (index != 0) return false;
    *info = ZauSourceStreamInfo{};
    info->stream_id = kStreamId;
    info->type = ZAU_STREAM_TYPE_AUDIO;
    std::strcpy(info->codec, layer_codec_name(first_format_.layer));
    info->channels = first_format_.channels;
    info->sampling_rate = first_format_.sampling_rate;
    info->bit_rate = first_format_.bitrate;
    return true;
}

// The position is that of the walk, which can be a pending frame ahead of what was delivered.
void FrameFeed::progress(int64_t* position, int64_t* size) const {
    *position = walker_.offset();
    *size = -1;
}

}  // namespace zau
