// A scriptable AudioSource for tests: every slot's answer can be set, every call is counted,
// optional slots can be removed, and the data is delivered in reads of a chosen size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "zauam6.h"

namespace zau_test {

class FakeSource {
public:
    explicit FakeSource(std::vector<uint8_t> data = {}, int32_t chunk = 32768);
    FakeSource(const FakeSource&) = delete;
    FakeSource& operator=(const FakeSource&) = delete;

    AudioSource* audio() { return &binding_.slots; }

    // Stream list answers: the first query (capacity 0) and every later one.
    int32_t first_list_result = 0;
    int32_t list_result = 0;
    int32_t first_list_kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    int32_t list_kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    std::vector<StreamListEntry> entries{{ZAU_STREAM_ID_FIRST_AUDIO, 0, ZAU_STREAM_TYPE_AUDIO}};
    int32_t reported_filled = -1;     // -1: the number of entries
    int32_t rewritten_capacity = -1;  // >= 0: every stream-list query rewrites the capacity to this

    int32_t connect_result = 0;
    int32_t disconnect_result = 0;
    int32_t set_property_result = 0;
    int32_t rewritten_stream_id = 0;  // non-zero: set_property 9 rewrites the id to this
    int32_t active_stream_id = ZAU_STREAM_ID_FIRST_AUDIO;
    int32_t rate_result = 0;
    int32_t time_result = 0;
    double time_value = 0.0;
    double edit_time_value = 0.0;
    int32_t edit_offset_rewrite = -1;  // >= 0: get_edit_time_position rewrites the offset to this
    int32_t move_result = 0;           // answer of the three set-position slots
    double chunk_time = -2.0;          // other than -2: the next read stores it as the chunk time, once

    // Calls seen.
    int32_t connects = 0;
    int32_t disconnects = 0;
    int32_t list_queries = 0;
    int32_t reads = 0;
    int32_t moves = 0;
    std::vector<int32_t> property_ids;     // ids passed to set_property 9
    std::vector<int32_t> bitrates_set;     // values passed to set_property 12
    std::vector<int32_t> offsets_queried;  // window offsets of the rate and time queries

    // The slots, as on_call names them; Connect and Disconnect are the two operations of connect.
    enum class Slot {
        Read,
        StreamList,
        GetAbs,
        SetAbs,
        GetRate,
        SetRate,
        GetTime,
        SetTime,
        GetProperty,
        SetProperty,
        Connect,
        Disconnect,
        EditTime
    };
    // Called first in every slot call, so that a test can call back into the library from inside.
    std::function<void(Slot)> on_call;
    // Called at the end of every read with the window it was handed, so that a test can write into it.
    std::function<void(InputWindow*)> after_read;

    int64_t delivered() const { return position_; }
    void remove_time_slots();  // empties get_time_position, set_time_position, get_edit_time_position

private:
    struct Binding {
        AudioSource slots;
        FakeSource* self;
    };
    static FakeSource* of(AudioSource* source) { return reinterpret_cast<Binding*>(source)->self; }
    // of(source), after telling on_call of the slot entered.
    static FakeSource* entered(AudioSource* source, Slot slot);

    Binding binding_;
    std::vector<uint8_t> data_;
    int32_t chunk_;
    int64_t position_ = 0;     // next byte to deliver
    int64_t chunk_start_ = 0;  // first byte of the chunk delivered last
};

}  // namespace zau_test
