// The handle checks: a registry of live streams, so that a stale or random handle is refused
// without ever being read.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

void registry_add(const AudioStream* stream);
void registry_remove(const AudioStream* stream);

// 0, -7 for a null handle, -15 for a handle that is not a live stream.
int32_t stream_check(const AudioStream* stream);
// stream_check's result, or -16 while a decoding call is in progress on the stream.
int32_t stream_check_idle(const AudioStream* stream);

}  // namespace zau
