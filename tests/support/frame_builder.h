// Synthetic frames for tests: a header with the given fields and a zero payload, which every
// layer decodes as silence.
#pragma once

#include <cstdint>
#include <vector>

namespace zau_test {

struct FrameSpec {
    int32_t version_id = 3;          // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int32_t layer = 2;               // header code: 3 Layer I, 2 Layer II, 1 Layer III
    int32_t protection_bit = 1;      // 0: a CRC follows the header
    int32_t bitrate_index = 8;
    int32_t sampling_frequency = 1;  // 48 kHz for MPEG-1
    int32_t padding_bit = 0;
    int32_t mode = 3;                // single channel
};

uint32_t header_word(const FrameSpec& spec);
// The frame's length in bytes as its header states it.
int32_t frame_length(const FrameSpec& spec);
// count frames of spec, appended to bytes.
void append_frames(std::vector<uint8_t>& bytes, const FrameSpec& spec, int32_t count);

}  // namespace zau_test
