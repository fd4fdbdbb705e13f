// Every call into a stream's source runs with the stream busy: a slot that calls back into the
// library on its own stream is refused by the idle check (-16), so nothing it reaches can be
// freed or reset under the running call, and only the plain-check queries answer.
#pragma once

#include <cstdint>

#include "api/audio_stream.h"
#include "api/stream_setup.h"

namespace zau {

// Marks the stream busy for its lifetime. Afterwards the stream gets back the state it had,
// unless the work done meanwhile set one of its own (a reset whose read delivered marks the
// stream ready).
class BusyScope {
public:
    explicit BusyScope(AudioStream* stream) : stream_(stream), before_(stream->state) { stream->state = kStateBusy; }
    ~BusyScope() {
        if (stream_->state == kStateBusy) stream_->state = before_;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    AudioStream* stream_;
    int32_t before_;
};

// Calls a source slot with the stream busy; an empty slot is never called and answers -3. The
// slot is taken once by the caller, so a source that empties it meanwhile changes nothing.
template <class Slot, class... Args>
int32_t call_slot(AudioStream* stream, Slot slot, Args... args) {
    if (!slot) return ZAU_ERR_NOT_OFFERED;
    BusyScope busy(stream);
    return slot(args...);
}

// The decoder reset with the stream busy around its refill, which calls the source's read.
inline void reset_decoder(AudioStream* stream) {
    BusyScope busy(stream);
    decoder_reset(stream);
}

}  // namespace zau
