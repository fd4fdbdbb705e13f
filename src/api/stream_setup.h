// Bringing a stream's decoder into a known state: set-up at creation, reset after a move or a
// stream selection, release at destruction; and the one-time build of the tables that every
// stream's decoder shares.
#pragma once

#include <cstdint>

struct AudioStream;

namespace zau {

int32_t decoder_init(AudioStream* stream);  // 0, or -1 when an allocation fails
int32_t decoder_reset(AudioStream* stream);
int32_t decoder_release(AudioStream* stream);
int32_t build_tables();

}  // namespace zau
