// The raw step (compressed frames instead of PCM) and the inspection step (decoding followed
// by a report to the user callback).
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decode_raw_frame(AudioStream* stream);
int32_t decode_and_inspect(AudioStream* stream);

}  // namespace zau
