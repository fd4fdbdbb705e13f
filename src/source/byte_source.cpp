#include "source/byte_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zau {

namespace {
constexpr int32_t kStreamId = 0x1C0;
}

int64_t decode_position(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

void encode_position(int64_t offset, uint8_t* bytes, int32_t length) {
    std::memset(bytes, 0, static_cast<size_t>(length));
    uint64_t value = static_cast<uint64_t>(offset);
    for (int i = 0; i < 8; ++i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

ByteSource::ByteSource(int32_t chunk_size)
    : chunk_size_(chunk_size <= 0 || chunk_size > ZAUSOURCE_DEFAULT_CHUNK ? ZAUSOURCE_DEFAULT_CHUNK : chunk_size) {
    AudioSource& s = binding.slots;
    s.read = slot_read;
    s.get_stream_list = slot_get_stream_list;
    s.get_abs_position = slot_get_abs_position;
    s.set_abs_position = slot_set_abs_position;
    s.get_rate_position = slot_get_rate_position;
    s.set_rate_position = slot_set_rate_position;
    s.get_time_position = slot_get_time_position;
    s.set_time_position = slot_set_time_position;
    s.get_property = slot_get_property;
    s.set_property = slot_set_property;
    s.connect = slot_connect;
    s.get_edit_time_position = slot_get_edit_time_position;
}

bool ByteSource::time_at(int64_t offset, double* seconds) const {
    if (bitrate_ <= 0) return false;
    *seconds = static_cast<double>(offset) * 8.0 / bitrate_;
    return true;
}

bool ByteSource::offset_at(double seconds, int64_t* offset) const {
    if (bitrate_ <= 0 || !std::isfinite(seconds) || seconds < 0) return false;
    double bytes = seconds * bitrate_ / 8.0;
    *offset = bytes >= static_cast<double>(size()) ? size() : static_cast<int64_t>(bytes);
    return true;
}

int64_t ByteSource::absolute(int32_t window_offset) const {
    return std::clamp<int64_t>(chunk_offset_ + window_offset, 0, size());
}

int32_t ByteSource::move_to(int64_t offset) {
    if (offset < 0 || offset > size()) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    next_offset_ = offset;
    chunk_offset_ = offset;
    return 0;
}

int32_t ZAU_CALL ByteSource::slot_read(AudioSource* source, intptr_t, InputWindow* window, int32_t* count) {
    ByteSource* self = of(source);
    int64_t left = self->size() - self->next_offset_;
    int32_t n = static_cast<int32_t>(std::min<int64_t>({left, *count, self->chunk_size_}));
    if (n <= 0 || !self->read_at(self->next_offset_, window->data_start, n)) n = 0;
    self->chunk_offset_ = self->next_offset_;
    self->next_offset_ += n;
    *count = n;
    return 0;
}

int32_t ZAU_CALL ByteSource::slot_get_stream_list(AudioSource*, StreamList* list) {
    list->kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    if (list->capacity > 0 && list->entries) list->entries[0] = StreamListEntry{kStreamId, 0, ZAU_STREAM_TYPE_AUDIO};
    list->filled = 1;
    return 0;
}

int32_t ZAU_CALL ByteSource::slot_get_abs_position(AudioSource* source, intptr_t, int32_t offset, AbsPosition* out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    encode_position(of(source)->absolute(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ZAU_CALL ByteSource::slot_set_abs_position(AudioSource* source, intptr_t, const AbsPosition* position) {
    if (!position) return ZAU_ERR_INVALID_ARGUMENT;
    return of(source)->move_to(decode_position(position->bytes));
}

int32_t ZAU_CALL ByteSource::slot_get_rate_position(AudioSource* source, intptr_t, int32_t offset, RatePosition* out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    encode_position(of(source)->absolute(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ZAU_CALL ByteSource::slot_set_rate_position(AudioSource* source, intptr_t, const RatePosition* position) {
    if (!position) return ZAU_ERR_INVALID_ARGUMENT;
    return of(source)->move_to(decode_position(position->bytes));
}

int32_t ZAU_CALL ByteSource::slot_get_time_position(AudioSource* source, intptr_t, int32_t offset, double* seconds) {
    ByteSource* self = of(source);
    if (!seconds) return ZAU_ERR_INVALID_ARGUMENT;
    return self->time_at(self->absolute(offset), seconds) ? 0 : ZAU_ERR_SOURCE_QUERY_FAILED;
}

int32_t ZAU_CALL ByteSource::slot_set_time_position(AudioSource* source, intptr_t, const double* seconds) {
    ByteSource* self = of(source);
    int64_t offset = 0;
    if (!seconds || !self->offset_at(*seconds, &offset)) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    return self->move_to(offset);
}

int32_t ZAU_CALL ByteSource::slot_get_property(AudioSource* source, intptr_t, int32_t property, int32_t* value) {
    if (!value) return ZAU_ERR_INVALID_ARGUMENT;
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: *value = kStreamId; return 0;
        case ZAU_PROPERTY_BITRATE: *value = of(source)->bitrate_; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

int32_t ZAU_CALL ByteSource::slot_set_property(AudioSource* source, intptr_t, int32_t property, int32_t* value) {
    if (!value) return ZAU_ERR_INVALID_ARGUMENT;
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM: return *value == kStreamId ? 0 : ZAU_ERR_INVALID_ARGUMENT;
        case ZAU_PROPERTY_BITRATE: of(source)->bitrate_ = *value; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

int32_t ZAU_CALL ByteSource::slot_connect(AudioSource* source, intptr_t* handle, int32_t operation) {
    if (!handle) return ZAU_ERR_INVALID_ARGUMENT;
    if (operation == ZAU_CONNECT) {
        *handle = reinterpret_cast<intptr_t>(of(source));
        return 0;
    }
    return operation == ZAU_DISCONNECT ? 0 : ZAU_ERR_INVALID_ARGUMENT;
}

// The library adds its own estimate of the time of the offset's bytes within the chunk, so the
// time reported here is that of the chunk's first byte.
int32_t ZAU_CALL ByteSource::slot_get_edit_time_position(AudioSource* source, intptr_t, int32_t* offset, double* seconds) {
    ByteSource* self = of(source);
    if (!offset || !seconds) return ZAU_ERR_INVALID_ARGUMENT;
    if (!self->time_at(self->chunk_offset_, seconds)) *seconds = 0.0;
    return 0;
}

}  // namespace zau
