/*
 * Fills a table of slot functions that callers reach through an AudioSource pointer. Each slot
 * finds its FakeSource again from that pointer, passes through entered, then records the call and
 * answers from the public fields. Reads move position_ forward and note in chunk_start_ where the
 * chunk began, which is what rate positions are computed from.
 */
#include "support/fake_source.h"

#include <algorithm>
#include <cstring>

namespace zau_test {

// The lambdas capture nothing, so that they convert to plain function pointers; the object is
// found through binding_, whose first member is the table. It stores this, so the object has to
// stay at its address.
FakeSource::FakeSource(std::vector<uint8_t> data, int32_t chunk)
    : binding_{AudioSource{}, this}, data_(std::move(data)), chunk_(chunk) {
    AudioSource& s = binding_.slots;
    s.read = [](AudioSource* source, intptr_t, InputWindow* window, int32_t* count) -> int32_t {
        FakeSource* self = entered(source, Slot::Read);
        ++self->reads;
        const int64_t left = static_cast<int64_t>(self->data_.size()) - self->position_;
        // The smallest of the three limits, never below 0: with 100 bytes, chunk 40 and requests
        // of 64, the reads give 40, 40, 20 and then 0. The end of the data is thus a count of 0
        // with result 0.
        const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>({left, *count, self->chunk_})));
        if (n > 0) std::memcpy(window->data_start, self->data_.data() + self->position_, static_cast<size_t>(n));
        // Taken before position_ advances, so that offset 0 of the window means this chunk's first
        // byte.
        self->chunk_start_ = self->position_;
        self->position_ += n;
        *count = n;
        if (self->chunk_time != -2.0) {
            window->chunk_time = self->chunk_time;
            self->chunk_time = -2.0;
        }
        if (self->after_read) self->after_read(window);
        return 0;
    };
    s.get_stream_list = [](AudioSource* source, StreamList* list) -> int32_t {
        FakeSource* self = entered(source, Slot::StreamList);
        // The call counter picks the answer, not the capacity passed in.
        const bool first = self->list_queries++ == 0;
        list->kind = first ? self->first_list_kind : self->list_kind;
        const int32_t count = static_cast<int32_t>(self->entries.size());
        // A negative capacity counts as 0. With three entries and a capacity of 1, one is written
        // but filled still says 3, unless reported_filled overrides it.
        const int32_t written = std::min(count, std::max(list->capacity, 0));
        for (int32_t i = 0; i < written && list->entries; ++i) list->entries[i] = self->entries[i];
        list->filled = self->reported_filled >= 0 ? self->reported_filled : count;
        if (self->rewritten_capacity >= 0) list->capacity = self->rewritten_capacity;
        return first ? self->first_list_result : self->list_result;
    };
    s.get_abs_position = [](AudioSource* source, intptr_t, int32_t offset, AbsPosition* out) -> int32_t {
        FakeSource* self = entered(source, Slot::GetAbs);
        self->offsets_queried.push_back(offset);
        std::memset(out, 0, sizeof *out);
        std::memcpy(out->bytes, &offset, sizeof offset);
        return self->rate_result;
    };
    // Moves are only counted: position_ stays, so the next read carries on where the last one
    // ended.
    s.set_abs_position = [](AudioSource* source, intptr_t, const AbsPosition*) -> int32_t {
        FakeSource* self = entered(source, Slot::SetAbs);
        ++self->moves;
        return self->move_result;
    };
    s.get_rate_position = [](AudioSource* source, intptr_t, int32_t offset, RatePosition* out) -> int32_t {
        FakeSource* self = entered(source, Slot::GetRate);
        self->offsets_queried.push_back(offset);
        // If the last chunk began at byte 40, offset 10 gives 50.
        const int64_t absolute = self->chunk_start_ + offset;
        std::memcpy(out->bytes, &absolute, sizeof absolute);
        return self->rate_result;
    };
    s.set_rate_position = [](AudioSource* source, intptr_t, const RatePosition*) -> int32_t {
        FakeSource* self = entered(source, Slot::SetRate);
        ++self->moves;
        return self->move_result;
    };
    s.get_time_position = [](AudioSource* source, intptr_t, int32_t offset, double* seconds) -> int32_t {
        FakeSource* self = entered(source, Slot::GetTime);
        self->offsets_queried.push_back(offset);
        *seconds = self->time_value;
        return self->time_result;
    };
    s.set_time_position = [](AudioSource* source, intptr_t, const double*) -> int32_t {
        FakeSource* self = entered(source, Slot::SetTime);
        ++self->moves;
        return self->move_result;
    };
    s.get_property = [](AudioSource* source, intptr_t, int32_t property, int32_t* value) -> int32_t {
        FakeSource* self = entered(source, Slot::GetProperty);
        if (property != ZAU_PROPERTY_ACTIVE_STREAM) return ZAU_ERR_INVALID_ARGUMENT;
        *value = self->active_stream_id;
        return 0;
    };
    s.set_property = [](AudioSource* source, intptr_t, int32_t property, int32_t* value) -> int32_t {
        FakeSource* self = entered(source, Slot::SetProperty);
        // Bit rates are recorded and always accepted; set_property_result governs only the ids
        // below.
        if (property == ZAU_PROPERTY_BITRATE) {
            self->bitrates_set.push_back(*value);
            return 0;
        }
        self->property_ids.push_back(*value);
        if (self->set_property_result == 0) {
            // Written back through value, so the caller sees the substituted id and get_property
            // reports it afterwards. A failing result leaves the active id alone.
            if (self->rewritten_stream_id) *value = self->rewritten_stream_id;
            self->active_stream_id = *value;
        }
        return self->set_property_result;
    };
    s.connect = [](AudioSource* source, intptr_t* handle, int32_t operation) -> int32_t {
        FakeSource* self = entered(source, operation == ZAU_CONNECT ? Slot::Connect : Slot::Disconnect);
        if (operation == ZAU_CONNECT) {
            // The handle is stored even when connect_result reports a failure.
            ++self->connects;
            *handle = 0x5EED;
            return self->connect_result;
        }
        ++self->disconnects;
        return self->disconnect_result;
    };
    s.get_edit_time_position = [](AudioSource* source, intptr_t, int32_t* offset, double* seconds) -> int32_t {
        FakeSource* self = entered(source, Slot::EditTime);
        if (self->edit_offset_rewrite >= 0) *offset = self->edit_offset_rewrite;
        *seconds = self->edit_time_value;
        return 0;
    };
}

// on_call runs before the slot reads any field, so a change it makes already affects the call in
// progress.
FakeSource* FakeSource::entered(AudioSource* source, Slot slot) {
    FakeSource* self = of(source);
    if (self->on_call) self->on_call(slot);
    return self;
}

void FakeSource::remove_time_slots() {
    binding_.slots.get_time_position = nullptr;
    binding_.slots.set_time_position = nullptr;
    binding_.slots.get_edit_time_position = nullptr;
}

}  // namespace zau_test
