// The slot functions of every ZauSource: each turns the AudioSource address back into its
// object and calls the virtual operation. The handle argument is not needed for that; connect
// writes the object's address there all the same. Nothing is thrown back into the library: a
// failed allocation while serving a slot is the source's failure (a read then delivers nothing).
#include <cstring>
#include <new>

#include "source/source_object.h"

namespace {

// Valid because slots is the first member of ZauSourceBinding, so both share one address. The
// library must pass the very record that zausource_audio returned, as a copy has no owner behind
// it.
ZauSource* self(AudioSource* source) { return ZauSource::of(source); }

// Runs one virtual operation and passes its result through. When memory runs out, the source
// records the failure, so zausource_last_error can report it, and the library sees
// ZAU_ERR_FAILURE.
template <typename Operation>
int32_t guarded(AudioSource* source, Operation operation) {
    try {
        return operation(self(source));
    } catch (const std::bad_alloc&) {
        self(source)->fail(ZAUSOURCE_ERR_NO_MEMORY, "out of memory");
        return ZAU_ERR_FAILURE;
    }
}

int32_t ZAU_CALL slot_read(AudioSource* source, intptr_t, InputWindow* window, int32_t* count) {
    if (!window || !count) return ZAU_ERR_INVALID_ARGUMENT;
    // The virtual read returns nothing, so an I/O error does not show in the slot's result; it is
    // left to the count and to zausource_last_error.
    const int32_t r = guarded(source, [&](ZauSource* s) {
        s->read(window, count);
        return 0;
    });
    // The read may have set the count before the allocation failed; zero keeps the library from
    // using a half-filled window.
    if (r != 0) *count = 0;
    return r;
}

int32_t ZAU_CALL slot_get_stream_list(AudioSource* source, StreamList* list) {
    if (!list) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->stream_list(list); });
}

int32_t ZAU_CALL slot_get_abs_position(AudioSource* source, intptr_t, int32_t offset, AbsPosition* out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->abs_position(offset, out); });
}

int32_t ZAU_CALL slot_set_abs_position(AudioSource* source, intptr_t, const AbsPosition* position) {
    if (!position) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->move_to_abs(*position); });
}

int32_t ZAU_CALL slot_get_rate_position(AudioSource* source, intptr_t, int32_t offset, RatePosition* out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->rate_position(offset, out); });
}

int32_t ZAU_CALL slot_set_rate_position(AudioSource* source, intptr_t, const RatePosition* position) {
    if (!position) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->move_to_rate(*position); });
}

int32_t ZAU_CALL slot_get_time_position(AudioSource* source, intptr_t, int32_t offset, double* seconds) {
    if (!seconds) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->time_position(offset, seconds); });
}

// A null time counts as a refused move, where the other slots answer a null pointer with
// ZAU_ERR_INVALID_ARGUMENT.
int32_t ZAU_CALL slot_set_time_position(AudioSource* source, intptr_t, const double* seconds) {
    if (!seconds) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    return guarded(source, [&](ZauSource* s) { return s->move_to_time(*seconds); });
}

int32_t ZAU_CALL slot_get_property(AudioSource* source, intptr_t, int32_t property, int32_t* value) {
    if (!value) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->get_property(property, value); });
}

int32_t ZAU_CALL slot_set_property(AudioSource* source, intptr_t, int32_t property, int32_t* value) {
    if (!value) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->set_property(property, value); });
}

// Connecting acquires nothing and disconnecting releases nothing, so neither needs a matching
// call; the source lives until zausource_close. Any other operation code is refused.
int32_t ZAU_CALL slot_connect(AudioSource* source, intptr_t* handle, int32_t operation) {
    if (!handle) return ZAU_ERR_INVALID_ARGUMENT;
    if (operation == ZAU_CONNECT) {
        *handle = reinterpret_cast<intptr_t>(self(source));
        return 0;
    }
    return operation == ZAU_DISCONNECT ? 0 : ZAU_ERR_INVALID_ARGUMENT;
}

int32_t ZAU_CALL slot_get_edit_time_position(AudioSource* source, intptr_t, int32_t* offset, double* seconds) {
    if (!offset || !seconds) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded(source, [&](ZauSource* s) { return s->edit_time_position(offset, seconds); });
}

}  // namespace

// AudioSource{} leaves no field indeterminate, even one not assigned below. The owner is this
// object's address, which stays right because copying is deleted.
ZauSource::ZauSource() : binding{AudioSource{}, this} {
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

// The base answers for sources that have no such information; the caller's record is left
// untouched.
int32_t ZauSource::encoder_info(ZauSourceEncoderInfo*) { return ZAU_ERR_NOT_OFFERED; }

int32_t ZauSource::scan_frames(ZauSourceFrameScan*) { return ZAU_ERR_NOT_OFFERED; }

// Only the first failure is kept: a read error followed by an out-of-memory failure still reports
// the read error. Later calls never clear it, so a source that has failed stays marked as failed.
void ZauSource::fail(int32_t code, const std::string& message) {
    if (error_code_ != ZAUSOURCE_OK) return;
    error_code_ = code;
    error_message_ = message;
}

// Reading the error does not clear it, and the code is returned even when the record is null.
int32_t ZauSource::last_error(ZauSourceError* error) const {
    if (error) zau::set_error(error, error_code_, error_message_);
    return error_code_;
}

namespace zau {

void set_error(ZauSourceError* error, int32_t code, const std::string& message) {
    if (!error) return;
    error->code = code;
    // One byte is kept for the terminator: were the array 8 bytes, a 20-byte message would keep
    // its first 7. The sizeof works only while message is an array, not a pointer.
    const size_t length = message.size() < sizeof error->message - 1 ? message.size() : sizeof error->message - 1;
    std::memcpy(error->message, message.data(), length);
    error->message[length] = '\0';
}

}  // namespace zau
