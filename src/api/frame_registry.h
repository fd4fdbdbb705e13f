// The frame records made by zauCreateAudioFrame that are still live, each with the sample
// buffer made for it, so that the frame functions refuse any other address without ever
// reading through it, and never free or write a buffer the host put into a record.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

void frame_registry_add(const AudioFrame* frame, int16_t* buffer);
// Removes a live record and gives its buffer; null when the record is not live.
int16_t* frame_registry_take(const AudioFrame* frame);
// The buffer of a live record; null when the record is not live.
int16_t* frame_registry_buffer(const AudioFrame* frame);

}  // namespace zau
