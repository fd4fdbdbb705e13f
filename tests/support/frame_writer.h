// Hand-made Layer I and II frames for unit tests: a header and a payload written field by
// field, padded with zeros to the frame length.
#pragma once

#include <cstdint>
#include <vector>

#include "decoder/frame_header.h"

namespace zau_test {

struct FrameFormat {
    int id = 1;               // 1 MPEG-1, 0 MPEG-2 lower sampling frequencies
    int layer = 2;            // header code: 3 Layer I, 2 Layer II
    int bitrate_index = 0;
    int bitrate = 0;          // bit/s of bitrate_index, for the frame length
    int sampling_frequency = 0;
    int sampling_rate = 0;    // Hz of sampling_frequency, for the frame length
    int mode = 3;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int mode_extension = 0;
};

class FrameWriter {
public:
    explicit FrameWriter(const FrameFormat& format) : format_(format) {
        put(0xFFF, 12);
        put(format.id, 1);
        put(format.layer, 2);
        put(1, 1);  // no CRC
        put(format.bitrate_index, 4);
        put(format.sampling_frequency, 2);
        put(0, 2);  // padding, private
        put(format.mode, 2);
        put(format.mode_extension, 2);
        put(0, 4);  // copyright, original, emphasis
    }

    // Appends the low `bits` bits of value, most significant first.
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
            ++used_;
        }
    }

    int frame_length() const {
        return zau::header_frame_length(format_.layer, format_.id == 1, format_.bitrate, format_.sampling_rate, 0);
    }

    // The whole frame: what was written, zero-padded to the frame length.
    std::vector<uint8_t> frame() const {
        std::vector<uint8_t> out = bytes_;
        out.resize(static_cast<size_t>(frame_length()), 0);
        return out;
    }

    size_t bits_written() const { return used_; }

private:
    FrameFormat format_;
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

}  // namespace zau_test
