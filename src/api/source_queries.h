// Questions to the stream's source about where the input stands, and the refreshes of the
// stream frame's rate position and time.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

// The window offset: read_pos relative to the chunk the source delivered last.
int32_t window_offset(const AudioStream* stream);

// set_property (12, the frame's bit rate), which the source hears before every time operation;
// 0 when the source has no such slot.
int32_t announce_bitrate(AudioStream* stream);

int32_t query_rate_position(AudioStream* stream, RatePosition* destination);
int32_t query_time_position(AudioStream* stream, double* destination);
void refresh_rate_position(AudioStream* stream);
void refresh_time(AudioStream* stream);

// The source's edit time of the input position plus the library's estimate of the whole frames
// in the window offset, from the current header's bit rate index.
int32_t estimate_edit_time(AudioStream* stream, double* destination);

}  // namespace zau
