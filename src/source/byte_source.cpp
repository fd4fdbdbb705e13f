/*
 * Delivers a run of elementary-stream bytes in chunks and converts between byte offsets and times.
 * Reading advances next_offset_, while chunk_offset_ keeps the start of the last chunk, from which
 * the window offsets of position queries are counted. inspect() looks for the first frames and the
 * info frame; conversions then use the frame index if scan_frames has built it, else the info
 * frame's table of contents, else a bit rate. Moves by byte position and by time both end in
 * move_to.
 */
#include "source/byte_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zau {

namespace {

constexpr int32_t kStreamId = 0x1C0;
// How far into the data the first frames are looked for.
constexpr int64_t kProbeBytes = 1 << 20;
constexpr int32_t kProbeFrames = 4;

}  // namespace

int64_t decode_position(const uint8_t* bytes) {
    uint64_t value = 0;
    // Byte 0 is the lowest: 34 12 followed by six zero bytes gives 0x1234.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

void encode_position(int64_t offset, uint8_t* bytes, int32_t length) {
    std::memset(bytes, 0, static_cast<size_t>(length));
    uint64_t value = static_cast<uint64_t>(offset);
    // Eight bytes are written whatever length says, so length must be at least 8; the bytes after
    // them stay 0.
    for (int i = 0; i < 8; ++i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

// A chunk size of 0 or less, or above the default, becomes the default, which is thus the upper
// limit of one read.
ByteSource::ByteSource(std::unique_ptr<ByteRun> data, int32_t chunk_size, Kind kind)
    : data_(std::move(data)),
      chunk_size_(chunk_size <= 0 || chunk_size > ZAUSOURCE_DEFAULT_CHUNK ? ZAUSOURCE_DEFAULT_CHUNK : chunk_size),
      kind_(kind) {}

bool ByteSource::inspect() {
    if (inspected_) return true;
    BlockCursor cursor(*data_);
    has_first_ = find_frame_chain(cursor, 0, kProbeBytes, 0, kProbeFrames, &first_);
    if (has_first_) {
        const uint8_t* frame = cursor.at(first_.offset, first_.header.frame_bytes);
        has_xing_ = frame && parse_xing_frame(frame, first_.header, &xing_);
        const int64_t after = size() - first_.offset;
        // A missing or too large byte count is replaced by the bytes present from the info frame
        // on, so it cannot reach past the data.
        if (has_xing_ && (xing_.bytes <= 0 || xing_.bytes > after)) xing_.bytes = after;
    }
    // Returning before inspected_ is set makes the next call look again after a failed read.
    if (cursor.failed()) return false;
    inspected_ = true;
    return true;
}

int64_t ByteSource::absolute(int32_t window_offset) const {
    // A window offset may lead before the start or past the end of the data; the result is held to
    // 0 up to size().
    return std::clamp<int64_t>(chunk_offset_ + window_offset, 0, size());
}

int32_t ByteSource::move_to(int64_t offset) {
    if (offset < 0 || offset > size()) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    next_offset_ = offset;
    // The chunk offset moves too, so a position query made before the next read already refers to
    // the new place. Moving to size() is allowed and makes the next read deliver nothing.
    chunk_offset_ = offset;
    resumed_ = true;
    return 0;
}

int32_t ByteSource::time_bitrate() const {
    if (bitrate_ > 0) return bitrate_;
    return kind_ == Kind::File && has_first_ ? first_.header.bitrate : 0;
}

bool ByteSource::toc_usable() const { return kind_ == Kind::File && has_xing_ && xing_.has_toc && xing_.frames > 0; }

double ByteSource::info_duration() const {
    if (!has_xing_ || xing_.frames <= 0) return 0.0;
    // 1000 frames of 1152 samples at 44100 Hz last about 26.12 seconds.
    return static_cast<double>(xing_.frames) * first_.header.samples / first_.header.sampling_rate;
}

bool ByteSource::time_at(int64_t offset, double* seconds) const {
    if (has_index_) {
        const auto& offsets = index_.offsets;
        // Finds the first frame starting at or after the offset. With frames at 0, 417 and 835,
        // offset 417 gives frame 1 and 418 gives frame 2; an offset past the last start gives the
        // frame count, and so the end time.
        const auto frame = std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin();
        *seconds = static_cast<double>(frame) * index_.samples_per_frame / index_.sampling_rate;
        return true;
    }
    if (toc_usable()) {
        *seconds = toc_time_at(xing_, info_duration(), offset - first_.offset);
        return true;
    }
    // The last resort takes the rate as constant: at 128000 bits per second, byte 16000 lies at 1
    // second. Offsets count from the start of the run here, not from the first frame as with the
    // table of contents.
    const int32_t bitrate = time_bitrate();
    if (bitrate <= 0) return false;
    *seconds = static_cast<double>(offset) * 8.0 / bitrate;
    return true;
}

bool ByteSource::offset_at(double seconds, int64_t* offset) const {
    // NaN, infinite and negative times are refused before they can reach the casts to integers
    // below.
    if (!std::isfinite(seconds) || seconds < 0) return false;
    if (has_index_) {
        // The frame that holds the time; a small allowance keeps a frame's own start time in it.
        const double frame = std::floor(seconds * index_.sampling_rate / index_.samples_per_frame + 1e-9);
        // The frame number is compared as a double before it is cast, so a time far beyond the end
        // gives size() and not an index out of range.
        const auto& offsets = index_.offsets;
        *offset = frame >= static_cast<double>(offsets.size()) ? size() : offsets[static_cast<size_t>(frame)];
        return true;
    }
    if (toc_usable()) {
        *offset = std::min(size(), first_.offset + toc_offset_at(xing_, info_duration(), seconds));
        return true;
    }
    const int32_t bitrate = time_bitrate();
    if (bitrate <= 0) return false;
    const double bytes = seconds * bitrate / 8.0;
    *offset = bytes >= static_cast<double>(size()) ? size() : static_cast<int64_t>(bytes);
    return true;
}

void ByteSource::read(InputWindow* window, int32_t* count) {
    const int64_t left = size() - next_offset_;
    int32_t n = static_cast<int32_t>(std::min<int64_t>({left, *count, chunk_size_}));
    // Once an error is recorded, reads deliver nothing more.
    if (n < 0 || last_error(nullptr) != ZAUSOURCE_OK) n = 0;
    if (n > 0 && !data_->read_at(next_offset_, window->data_start, n)) {
        fail(ZAUSOURCE_ERR_READ, "read error: " + data_->failure());
        n = 0;
    }
    double seconds = 0.0;
    if (n > 0 && resumed_ && kind_ == Kind::File && time_at(next_offset_, &seconds)) window->chunk_time = seconds;
    // An empty read leaves the mark set, so the time still goes out with the first bytes that are
    // delivered.
    if (n > 0) resumed_ = false;
    // Must come before next_offset_ advances, as position queries count from the start of the
    // chunk just delivered.
    chunk_offset_ = next_offset_;
    next_offset_ += n;
    *count = n;
}

int32_t ByteSource::stream_list(StreamList* list) {
    list->kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    if (list->capacity > 0 && list->entries) list->entries[0] = StreamListEntry{kStreamId, 0, ZAU_STREAM_TYPE_AUDIO};
    // The one stream is counted even when there was no room for its entry.
    list->filled = 1;
    return 0;
}

int32_t ByteSource::abs_position(int32_t offset, AbsPosition* out) {
    encode_position(absolute(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ByteSource::move_to_abs(const AbsPosition& position) { return move_to(decode_position(position.bytes)); }

int32_t ByteSource::rate_position(int32_t offset, RatePosition* out) {
    // The same encoding as the absolute position: a plain byte offset.
    encode_position(absolute(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ByteSource::move_to_rate(const RatePosition& position) { return move_to(decode_position(position.bytes)); }

int32_t ByteSource::time_position(int32_t offset, double* seconds) {
    return time_at(absolute(offset), seconds) ? 0 : ZAU_ERR_SOURCE_QUERY_FAILED;
}

int32_t ByteSource::move_to_time(double seconds) {
    int64_t offset = 0;
    if (!offset_at(seconds, &offset)) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    // A time past the end has become size() by now, so it is accepted as a move to the end.
    return move_to(offset);
}

int32_t ByteSource::get_property(int32_t property, int32_t* value) {
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: *value = kStreamId; return 0;
        case ZAU_PROPERTY_BITRATE: *value = bitrate_; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

int32_t ByteSource::set_property(int32_t property, int32_t* value) {
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: return *value == kStreamId ? 0 : ZAU_ERR_INVALID_ARGUMENT;
        // Stored unchecked; time_bitrate() treats a value of 0 or less as no rate set.
        case ZAU_PROPERTY_BITRATE: bitrate_ = *value; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

// The library adds its own estimate of the time of the offset's bytes within the chunk, so the
// time reported here is that of the chunk's first byte.
int32_t ByteSource::edit_time_position(int32_t*, double* seconds) {
    // An unknown time is reported as 0, with success.
    if (!time_at(chunk_offset_, seconds)) *seconds = 0.0;
    return 0;
}

bool ByteSource::stream_info(int32_t index, ZauSourceStreamInfo* info) const {
    if (index != 0) return false;
    *info = ZauSourceStreamInfo{};
    info->stream_id = kStreamId;
    info->type = ZAU_STREAM_TYPE_AUDIO;
    std::strcpy(info->codec, "mpeg audio");
    // Relies on an earlier inspect(), which this const method cannot run; until a frame is found
    // only the general fields are filled in.
    if (!has_first_) return true;
    const MpegHeader& h = first_.header;
    std::strcpy(info->codec, layer_codec_name(h.layer));
    info->channels = h.channels;
    info->sampling_rate = h.sampling_rate;
    // The duration comes from the counted frames if there is an index, else from the info frame's
    // count, else from the size at the first frame's bit rate.
    if (has_index_) {
        info->duration = static_cast<double>(index_.offsets.size()) * h.samples / h.sampling_rate;
    } else if (info_duration() > 0) {
        info->duration = info_duration();
    } else {
        info->duration = static_cast<double>(size() - first_.offset) * 8.0 / h.bitrate;
    }
    // An info frame's own bit rate says nothing of the stream's; the average does.
    info->bit_rate = has_xing_ && info->duration > 0
                         ? static_cast<int32_t>(std::lround(static_cast<double>(size() - first_.offset) * 8.0 / info->duration))
                         : h.bitrate;
    return true;
}

void ByteSource::progress(int64_t* position, int64_t* total) const {
    *position = next_offset_;
    *total = size();
}

int32_t ByteSource::encoder_info(ZauSourceEncoderInfo* info) {
    *info = ZauSourceEncoderInfo{};
    // -1 means not known and stays unless an info frame supplies the values.
    info->encoder_delay = info->encoder_padding = -1;
    if (!inspect()) return ZAU_ERR_FAILURE;
    if (!has_first_) return 0;
    info->samples_per_frame = first_.header.samples;
    info->sampling_rate = first_.header.sampling_rate;
    if (!has_xing_) return 0;
    info->info_frame = 1;
    info->frames = xing_.frames;
    info->encoder_delay = xing_.encoder_delay;
    info->encoder_padding = xing_.encoder_padding;
    // The size is that of the source field, so info->encoder must not be smaller.
    std::memcpy(info->encoder, xing_.encoder, sizeof xing_.encoder);
    return 0;
}

// Success with a null pointer means that there is no info frame. Otherwise the pointer leads to a
// member and lasts no longer than this source.
int32_t ByteSource::info_frame(const XingInfo** info) {
    if (!inspect()) return ZAU_ERR_FAILURE;
    *info = has_xing_ ? &xing_ : nullptr;
    return 0;
}

int32_t ByteSource::scan_frames(ZauSourceFrameScan* scan) {
    *scan = ZauSourceFrameScan{};
    if (!inspect()) return ZAU_ERR_FAILURE;
    if (!has_first_) return 0;
    // The index is built once and kept; from then on time_at and offset_at use it in place of
    // their estimates.
    if (!has_index_) {
        if (!build_frame_index(*data_, first_, &index_)) {
            // Drops what a failed build may have left, so that a later call starts from an empty
            // index.
            index_ = FrameIndex{};
            return ZAU_ERR_FAILURE;
        }
        has_index_ = true;
    }
    scan->frames = static_cast<int64_t>(index_.offsets.size());
    scan->samples_per_frame = index_.samples_per_frame;
    scan->sampling_rate = index_.sampling_rate;
    scan->truncated = index_.truncated ? 1 : 0;
    return 0;
}

}  // namespace zau
