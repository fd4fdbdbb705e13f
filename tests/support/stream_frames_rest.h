// Frames of test streams: where each complete frame of an elementary stream lies (read off the
// headers independently of the decoder), and streams made of silent frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zau_test {

struct FrameSpan {
    size_t offset;
    size_t length;
};

// The complete frames from the first header on, hopping by frame length while each position
// holds a header of the same version, layer and sampling frequency.
std::vector<FrameSpan> frame_spans(const std::vector<uint8_t>& bytes);

// The bytes of frames first .. first + count - 1 (all frames to the end for count < 0).
std::vector<uint8_t> frame_bytes(const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans,
                                 size_t first, int64_t count = -1);

using Header = std::array<uint8_t, 4>;

// count frames of length bytes, each the header followed by zeros: silence in Layers I and
// II (no allocation), no main data in Layer III.
std::vector<uint8_t> silent_frames(const Header& header, int32_t length, int32_t count);

// Well-known headers without CRC: MPEG-1 Layer II 128 kbit/s at 44100 Hz stereo (417 bytes,
// 418 padded) and at 48000 Hz (384 bytes); MPEG-2 Layer II 64 kbit/s at 16000 Hz (576 bytes).
constexpr Header kLayer2At44100 = {0xFF, 0xFD, 0x80, 0x00};
constexpr Header kLayer2At44100Padded = {0xFF, 0xFD, 0x82, 0x00};
constexpr Header kLayer2At48000 = {0xFF, 0xFD, 0x84, 0x00};
constexpr Header kLsfLayer2At16000 = {0xFF, 0xF5, 0x88, 0x00};

}  // namespace zau_test
