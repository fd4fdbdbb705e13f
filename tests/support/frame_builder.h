// Frames for tests, read off and made from their headers alone: header fields and frame lengths
// (by the decoder's header tables), where the complete frames of a stream lie, and streams of
// synthetic frames with a zero payload (silence in Layers I and II, no main data in Layer III).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/frame_header.h"

namespace zau_test {

struct FrameSpec {
    int32_t version_id = 3;      // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int32_t layer = 2;           // header code: 3 Layer I, 2 Layer II, 1 Layer III
    int32_t protection_bit = 1;  // 0: a CRC follows the header
    int32_t bitrate_index = 8;
    int32_t sampling_frequency = 1;  // 48 kHz for MPEG-1
    int32_t padding_bit = 0;
    int32_t mode = 3;  // single channel
    int32_t mode_extension = 0;

    bool mpeg1() const { return version_id == zau::kMpeg1; }
    bool crc() const { return protection_bit == 0; }
    int32_t channels() const { return zau::channels_of_mode(mode); }
};

// The header at p, when it is one of a frame this library accepts (MPEG-1 or MPEG-2, a layer,
// a bit rate that is neither free nor forbidden, a sampling frequency).
bool parse_header(const uint8_t* p, FrameSpec* spec);

uint32_t header_word(const FrameSpec& spec);
int32_t frame_bitrate(const FrameSpec& spec);
int32_t frame_sampling_rate(const FrameSpec& spec);
// The frame's length in bytes as its header states it.
int32_t frame_length(const FrameSpec& spec);
// count frames of spec, appended to bytes.
void append_frames(std::vector<uint8_t>& bytes, const FrameSpec& spec, int32_t count);

struct FrameSpan {
    size_t offset;
    size_t length;
};

// The complete frames from the first header on, hopping by frame length while each position
// holds a header of the same version, layer and sampling frequency.
std::vector<FrameSpan> frame_spans(const std::vector<uint8_t>& bytes);

// The bytes of frames first .. first + count - 1 (all frames to the end for count < 0).
std::vector<uint8_t> frame_bytes(const std::vector<uint8_t>& bytes, const std::vector<FrameSpan>& spans, size_t first,
                                 int64_t count = -1);

using Header = std::array<uint8_t, 4>;

// count frames of length bytes, each the header followed by zeros.
std::vector<uint8_t> silent_frames(const Header& header, int32_t length, int32_t count);

// Well-known headers without CRC: MPEG-1 Layer II 128 kbit/s at 44100 Hz stereo (417 bytes,
// 418 padded) and at 48000 Hz (384 bytes); MPEG-2 Layer II 64 kbit/s at 16000 Hz (576 bytes).
constexpr Header kLayer2At44100 = {0xFF, 0xFD, 0x80, 0x00};
constexpr Header kLayer2At44100Padded = {0xFF, 0xFD, 0x82, 0x00};
constexpr Header kLayer2At48000 = {0xFF, 0xFD, 0x84, 0x00};
constexpr Header kLsfLayer2At16000 = {0xFF, 0xF5, 0x88, 0x00};

}  // namespace zau_test
