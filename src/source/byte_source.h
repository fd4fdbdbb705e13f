// The AudioSource behaviour shared by the sources over one run of elementary-stream bytes: a
// single stream 0x1C0, reads in chunks, byte-offset rate and absolute positions, and times
// derived from the bit rate the library announces.
#pragma once

#include <cstdint>
#include <vector>

#include "zausource.h"

// The slot record handed to the library, followed by the object that serves it, so that a
// slot turns the AudioSource address back into its source.
struct ZauSourceBinding {
    AudioSource slots;
    ZauSource* owner;
};

struct ZauSource {
    ZauSource() : binding{AudioSource{}, this} {}
    ZauSource(const ZauSource&) = delete;
    ZauSource& operator=(const ZauSource&) = delete;
    virtual ~ZauSource() = default;

    static ZauSource* of(AudioSource* source) { return reinterpret_cast<ZauSourceBinding*>(source)->owner; }

    ZauSourceBinding binding;
};

namespace zau {

class ByteSource : public ZauSource {
public:
    explicit ByteSource(int32_t chunk_size);

    // Total bytes of audio data, and a copy of count bytes from offset (never past the end).
    virtual int64_t size() const = 0;
    virtual bool read_at(int64_t offset, uint8_t* dest, int32_t count) = 0;

    // Seconds at the absolute byte offset; the plain form divides by the bit rate.
    virtual bool time_at(int64_t offset, double* seconds) const;
    // Byte offset of a time; the plain form multiplies by the bit rate.
    virtual bool offset_at(double seconds, int64_t* offset) const;

    int32_t bitrate() const { return bitrate_; }

private:
    static ByteSource* of(AudioSource* source) { return static_cast<ByteSource*>(ZauSource::of(source)); }
    int64_t absolute(int32_t window_offset) const;
    int32_t move_to(int64_t offset);

    static int32_t ZAU_CALL slot_read(AudioSource*, intptr_t, InputWindow*, int32_t*);
    static int32_t ZAU_CALL slot_get_stream_list(AudioSource*, StreamList*);
    static int32_t ZAU_CALL slot_get_abs_position(AudioSource*, intptr_t, int32_t, AbsPosition*);
    static int32_t ZAU_CALL slot_set_abs_position(AudioSource*, intptr_t, const AbsPosition*);
    static int32_t ZAU_CALL slot_get_rate_position(AudioSource*, intptr_t, int32_t, RatePosition*);
    static int32_t ZAU_CALL slot_set_rate_position(AudioSource*, intptr_t, const RatePosition*);
    static int32_t ZAU_CALL slot_get_time_position(AudioSource*, intptr_t, int32_t, double*);
    static int32_t ZAU_CALL slot_set_time_position(AudioSource*, intptr_t, const double*);
    static int32_t ZAU_CALL slot_get_property(AudioSource*, intptr_t, int32_t, int32_t*);
    static int32_t ZAU_CALL slot_set_property(AudioSource*, intptr_t, int32_t, int32_t*);
    static int32_t ZAU_CALL slot_connect(AudioSource*, intptr_t*, int32_t);
    static int32_t ZAU_CALL slot_get_edit_time_position(AudioSource*, intptr_t, int32_t*, double*);

    int32_t chunk_size_;
    int64_t next_offset_ = 0;   // absolute offset of the next byte to deliver
    int64_t chunk_offset_ = 0;  // absolute offset of the chunk delivered last
    int32_t bitrate_ = 0;
};

// Positions as the byte sources encode them.
int64_t decode_position(const uint8_t* bytes);
void encode_position(int64_t offset, uint8_t* bytes, int32_t length);

}  // namespace zau
