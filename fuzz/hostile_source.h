// A source that misbehaves as a hostile host may: it wraps a working source and, slot by slot
// as the program chooses, leaves the slot empty, fails it, answers nonsense (reads that claim
// 0, negative or more bytes than asked, stream lists with rewritten counts, kinds and entries,
// rewritten ids, offsets and times) or calls back into the library on its own stream from
// inside the slot. From inside a slot every function with the idle check must answer -16 (or
// -7 while creation has not yet handed out the stream), so no destruction, retrieval or reset
// can run underneath the call that is using the stream; the plain-check queries may answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "harness_check.h"
#include "zauam6.h"

namespace zau_fuzz {

// Slot behaviour byte: bits 0-2 the mode, bits 3-7 its variant.
enum SlotMode : uint8_t { kNormal = 0, kEmpty = 1, kFailing = 2, kOdd = 3, kReentrant = 4 };

enum Slot : uint8_t {
    kRead,
    kStreamList,
    kGetAbs,
    kSetAbs,
    kGetRate,
    kSetRate,
    kGetTime,
    kSetTime,
    kGetProperty,
    kSetProperty,
    kConnect,
    kGetEditTime,
    kSlotCount
};

// The plain-check queries answer from inside a slot as outside (null stream: -7).
inline void plain_queries_answer(AudioStream* own) {
    double seconds = 0;
    int32_t value = 0;
    StreamListEntry entries[2] = {};
    StreamList list{};
    list.capacity = 2;
    list.entries = entries;
    ZAU_FUZZ_REQUIRE_CODE(zauGetTimeAudioPosition(own, &seconds), 0, ZAU_ERR_FAILURE, ZAU_ERR_NOT_OFFERED,
                          ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_SOURCE_QUERY_FAILED);
    ZAU_FUZZ_REQUIRE_CODE(zauGetActiveAudioLayer(own, &value), 0, ZAU_ERR_FAILURE, ZAU_ERR_INVALID_ARGUMENT);
    ZAU_FUZZ_REQUIRE_CODE(zauTestAudioStream(own, &list), 0, ZAU_ERR_FAILURE, ZAU_ERR_INVALID_ARGUMENT,
                          ZAU_STREAM_LIST_ALTERNATE_OK);
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_System(own, &value), own ? 0 : ZAU_ERR_INVALID_ARGUMENT);
}

// Calls into the library from inside a slot, in groups chosen by bits: 1 destruction,
// 2 retrieval, 4 positioning and position queries, 8 information, selection, the callback and
// the plain-check queries, 16 settings, connection and conversion. own is the stream the
// calling slot serves (null while creation runs).
inline void call_back_into(AudioStream* own, uint8_t groups) {
    const int32_t refused = own ? ZAU_ERR_BUSY : ZAU_ERR_INVALID_ARGUMENT;
    if (groups & 1) {
        // The record stays guarded: a destruction that went ahead writes into its padding.
        ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioStream(own), refused);
    }
    if (groups & 2) {
        AudioFrame* frame = nullptr;
        ZAU_FUZZ_REQUIRE_CODE(zauGetNextAudioFrame(own, &frame), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauGetNextAudioFrameEdit(own, &frame), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauGetNextAudioFrameBin(own, &frame), refused);
        ZAU_FUZZ_REQUIRE(frame == nullptr, "frame address from a refused retrieval");
    }
    if (groups & 4) {
        RatePosition rate{};
        AbsPosition absolute{};
        ZAU_FUZZ_REQUIRE_CODE(zauSetRateAudioPosition(own, rate), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetRateAudioPositionEdit(own, rate), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetAbsAudioPosition(own, absolute), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetTimeAudioPosition(own, 0.5), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauGetRateAudioPosition(own, &rate), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauGetAbsAudioPosition(own, &absolute), refused);
    }
    if (groups & 8) {
        AudioStreamInfo info;
        AudioStreamInfo2 info2;
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioStreamInfo(own, &info), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioStreamInfo2(own, &info2), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetActiveAudioLayer(own, ZAU_STREAM_ID_FIRST_AUDIO), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetUserAudioCallback(own, nullptr, 0), refused);
        plain_queries_answer(own);
    }
    if (groups & 16) {
        ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_System(own, 2), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_DynRangeCompression(own, 0), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_PseudoSurround(own, 0), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_SurroundType(own, 0), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauConnectAudioStream(own), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauDisconnectAudioStream(own), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauInitAudioFrameConversion(own, 44100), refused);
        ZAU_FUZZ_REQUIRE_CODE(zauConvertAudioFrame(own, nullptr), refused);
    }
}

class HostileSource {
public:
    void clear() { std::memset(behaviour_, 0, sizeof behaviour_); }

    void configure(uint8_t slot, uint8_t behaviour) { behaviour_[slot % kSlotCount] = behaviour; }

    // True while any slot misbehaves, or stays empty from the stream's creation on.
    bool hostile() const {
        if (emptied_) return true;
        for (uint8_t b : behaviour_) {
            if (mode_of(b) != kNormal) return true;
        }
        return false;
    }

    // The slot record over inner for a stream that will be stored at *own; its empty slots are
    // fixed now, the other behaviours apply at each call.
    AudioSource* wrap(AudioSource* inner, AudioStream* const* own) {
        inner_ = inner;
        own_ = own;
        last_list_result_ = 0;
        reentered_ = false;
        std::memset(&record_, 0, sizeof record_);
        record_.self = this;
        AudioSource& s = record_.slots;
        s.read = read;
        s.get_stream_list = get_stream_list;
        s.get_abs_position = get_abs_position;
        s.set_abs_position = set_abs_position;
        s.get_rate_position = get_rate_position;
        s.set_rate_position = set_rate_position;
        s.get_time_position = get_time_position;
        s.set_time_position = set_time_position;
        s.get_property = get_property;
        s.set_property = set_property;
        s.connect = connect;
        s.get_edit_time_position = get_edit_time_position;
        void** words = reinterpret_cast<void**>(&s);
        static const int kWords[kSlotCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 17};
        emptied_ = false;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (mode_of(behaviour_[slot]) != kEmpty) continue;
            words[kWords[slot]] = nullptr;
            emptied_ = true;
        }
        return &s;
    }

    // Bytes that reads claimed beyond what they delivered (up to the window's chunk each), over
    // all the streams made.
    int64_t extra_bytes() const { return extra_bytes_; }
    // What the stream list slot last answered.
    int32_t last_list_result() const { return last_list_result_; }

private:
    struct Record {
        AudioSource slots;  // first, so that the address the library passes back finds the record
        HostileSource* self;
    };

    static constexpr int32_t kChunk = 32768;
    static constexpr int kClaims = 4;

    static SlotMode mode_of(uint8_t behaviour) {
        const uint8_t mode = behaviour & 7;
        return mode <= kReentrant ? static_cast<SlotMode>(mode) : kNormal;
    }
    static uint8_t variant_of(uint8_t behaviour) { return static_cast<uint8_t>(behaviour >> 3); }

    static HostileSource& of(AudioSource* source) { return *reinterpret_cast<Record*>(source)->self; }

    static int32_t failure_code(uint8_t behaviour) {
        static const int32_t kCodes[8] = {
            ZAU_ERR_FAILURE,     ZAU_ERR_NO_MEMORY,           ZAU_ERR_NOT_OFFERED,         ZAU_ERR_UNSUPPORTED_STREAM,
            ZAU_ERR_NO_DATA_YET, ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_SOURCE_QUERY_FAILED, 1};
        return kCodes[variant_of(behaviour) & 7];
    }

    // The behaviour of slot for this call; a reentrant slot calls back first (not from inside a
    // call it made itself) and then serves as a normal one.
    uint8_t enter(Slot slot) {
        const uint8_t behaviour = behaviour_[slot];
        if (mode_of(behaviour) == kReentrant && !reentered_) {
            reentered_ = true;
            call_back_into(*own_, variant_of(behaviour));
            reentered_ = false;
        }
        return behaviour;
    }

    static int32_t ZAU_CALL read(AudioSource* source, intptr_t handle, InputWindow* window, int32_t* count) {
        HostileSource& h = of(source);
        const uint8_t b = h.enter(kRead);
        const int32_t asked = *count;
        const int32_t result = h.inner_->read(h.inner_, handle, window, count);
        if (mode_of(b) == kFailing) return failure_code(b);
        if (mode_of(b) != kOdd) return result;
        const int32_t delivered = *count;
        // Claims beyond the bytes delivered are made a few times only and never at the end of
        // the data, so that the stream still ends.
        const bool may_claim = delivered > 0 && h.claims_ < kClaims;
        switch (variant_of(b) & 7) {
            case 0: *count = 0; break;
            case 1: *count = -1; break;
            case 2: *count = std::numeric_limits<int32_t>::min(); break;
            case 3: *count = may_claim ? asked + 1 : delivered; break;
            case 4: *count = may_claim ? std::numeric_limits<int32_t>::max() : delivered; break;
            case 5: *count = may_claim ? delivered + 1 : delivered; break;
            case 6: window->chunk_time = std::numeric_limits<double>::quiet_NaN(); break;
            default: window->chunk_time = -1e300; break;
        }
        const int32_t claimed = *count < kChunk ? *count : kChunk;
        if (claimed > delivered) {
            ++h.claims_;
            h.extra_bytes_ += claimed - delivered;
        }
        return result;
    }

    // Rewrites a list after the inner source filled it, writing entries only within the
    // capacity the caller gave.
    void rewrite_list(StreamList* list, uint8_t variant, int32_t given_capacity, StreamListEntry* given_entries) {
        switch (variant & 7) {
            case 0:
                // No audio entry among those given, so that a scan goes on to the counts claimed.
                for (int32_t i = 0; given_entries && i < given_capacity; ++i) given_entries[i].type = 3;
                list->filled = list->capacity = 64;
                break;
            case 1: list->filled = list->capacity = std::numeric_limits<int32_t>::max(); break;
            case 2: list->filled = -1, list->capacity = -5; break;
            case 3: list->entries = nullptr; break;
            case 4: list->entries = stray_, list->filled = 2; break;
            case 5: list->kind = ZAU_STREAM_KIND_NONE; break;
            case 6: list->kind = 2; break;
            default:
                for (int32_t i = 0; given_entries && i < given_capacity; ++i) {
                    given_entries[i] = StreamListEntry{std::numeric_limits<int32_t>::max() - i, -1, 2};
                }
                list->filled = given_capacity;
                break;
        }
    }

    static int32_t ZAU_CALL get_stream_list(AudioSource* source, StreamList* list) {
        HostileSource& h = of(source);
        const uint8_t b = h.enter(kStreamList);
        int32_t result;
        if (mode_of(b) == kFailing) {
            result = failure_code(b);
        } else {
            const int32_t given_capacity = list->capacity;
            StreamListEntry* given_entries = list->entries;
            result = h.inner_->get_stream_list(h.inner_, list);
            if (mode_of(b) == kOdd) h.rewrite_list(list, variant_of(b), given_capacity, given_entries);
        }
        h.last_list_result_ = result;
        return result;
    }

    // The course of most slots: a failing one answers a code without asking the inner source;
    // any other asks it, and an odd one then lets `odd` rewrite what was answered (given the
    // variant and the inner result) and answers what `odd` returns.
    template <class Call, class Odd>
    static int32_t answer(AudioSource* source, Slot slot, Call call, Odd odd) {
        HostileSource& h = of(source);
        const uint8_t b = h.enter(slot);
        if (mode_of(b) == kFailing) return failure_code(b);
        const int32_t result = call(h.inner_);
        return mode_of(b) == kOdd ? odd(variant_of(b), result) : result;
    }

    // A record answered: an odd answer fills it with ones.
    template <class Out>
    static auto filled_with_ones(Out* out) {
        return [out](uint8_t, int32_t result) {
            std::memset(out, 0xFF, sizeof *out);
            return result;
        };
    }

    static int32_t ZAU_CALL get_abs_position(AudioSource* source, intptr_t handle, int32_t offset, AbsPosition* out) {
        return answer(
            source, kGetAbs, [&](AudioSource* in) { return in->get_abs_position(in, handle, offset, out); },
            filled_with_ones(out));
    }

    static int32_t ZAU_CALL get_rate_position(AudioSource* source, intptr_t handle, int32_t offset, RatePosition* out) {
        return answer(
            source, kGetRate, [&](AudioSource* in) { return in->get_rate_position(in, handle, offset, out); },
            filled_with_ones(out));
    }

    static double odd_seconds(uint8_t variant) {
        static const double kSeconds[4] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                           -1e300, 1e300};
        return kSeconds[variant & 3];
    }

    static int32_t ZAU_CALL get_time_position(AudioSource* source, intptr_t handle, int32_t offset, double* seconds) {
        return answer(
            source, kGetTime, [&](AudioSource* in) { return in->get_time_position(in, handle, offset, seconds); },
            [&](uint8_t variant, int32_t result) {
                *seconds = odd_seconds(variant);
                return result;
            });
    }

    static int32_t ZAU_CALL get_edit_time_position(AudioSource* source, intptr_t handle, int32_t* offset, double* seconds) {
        return answer(
            source, kGetEditTime, [&](AudioSource* in) { return in->get_edit_time_position(in, handle, offset, seconds); },
            [&](uint8_t variant, int32_t result) {
                *offset = (variant & 4) ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
                *seconds = odd_seconds(variant);
                return result;
            });
    }

    // The moves: failing ones refuse without moving; odd ones move and answer a positive code.
    template <class Call>
    static int32_t move(AudioSource* source, Slot slot, Call call) {
        return answer(source, slot, call, [](uint8_t variant, int32_t result) { return result == 0 ? 1 + variant : result; });
    }

    static int32_t ZAU_CALL set_abs_position(AudioSource* source, intptr_t handle, const AbsPosition* position) {
        return move(source, kSetAbs, [&](AudioSource* in) { return in->set_abs_position(in, handle, position); });
    }

    static int32_t ZAU_CALL set_rate_position(AudioSource* source, intptr_t handle, const RatePosition* position) {
        return move(source, kSetRate, [&](AudioSource* in) { return in->set_rate_position(in, handle, position); });
    }

    static int32_t ZAU_CALL set_time_position(AudioSource* source, intptr_t handle, const double* seconds) {
        return move(source, kSetTime, [&](AudioSource* in) { return in->set_time_position(in, handle, seconds); });
    }

    static int32_t odd_value(uint8_t variant) {
        static const int32_t kValues[4] = {-1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0x1E0};
        return kValues[variant & 3];
    }

    // An odd answer rewrites the value.
    static auto odd_value_written(int32_t* value) {
        return [value](uint8_t variant, int32_t result) {
            *value = odd_value(variant);
            return result;
        };
    }

    static int32_t ZAU_CALL get_property(AudioSource* source, intptr_t handle, int32_t property, int32_t* value) {
        return answer(
            source, kGetProperty, [&](AudioSource* in) { return in->get_property(in, handle, property, value); },
            odd_value_written(value));
    }

    // An odd answer rewrites the value, as the interface lets the source do.
    static int32_t ZAU_CALL set_property(AudioSource* source, intptr_t handle, int32_t property, int32_t* value) {
        return answer(
            source, kSetProperty, [&](AudioSource* in) { return in->set_property(in, handle, property, value); },
            odd_value_written(value));
    }

    static int32_t ZAU_CALL connect(AudioSource* source, intptr_t* handle, int32_t operation) {
        return answer(
            source, kConnect, [&](AudioSource* in) { return in->connect(in, handle, operation); },
            [](uint8_t, int32_t result) { return result; });
    }

    uint8_t behaviour_[kSlotCount] = {};
    StreamListEntry stray_[2] = {{0x1C1, 0, 2}, {0x1C2, 0, 2}};  // an entry array of the source's own
    Record record_{};
    AudioSource* inner_ = nullptr;
    AudioStream* const* own_ = nullptr;
    int64_t extra_bytes_ = 0;
    int claims_ = 0;
    int32_t last_list_result_ = 0;
    bool reentered_ = false;
    bool emptied_ = false;  // a slot of the record made for the current stream is empty
};

}  // namespace zau_fuzz
