// Placeholder until raw frames and inspection land.
#include "decoder/raw_frame.h"

#include "decoder/frame_decoder.h"

namespace zau {

int32_t decode_raw_frame(AudioStream* stream) { return decode_frame(stream); }
int32_t decode_and_inspect(AudioStream* stream) { return decode_frame(stream); }

}  // namespace zau
