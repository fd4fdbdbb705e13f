// Hand-made Layer I and II frames for unit tests: the header of a FrameSpec and a payload
// written field by field, padded with zeros to the frame length.
#pragma once

#include <cstdint>
#include <vector>

#include "support/bit_writer.h"
#include "support/frame_builder.h"

namespace zau_test {

class FrameWriter {
public:
    explicit FrameWriter(const FrameSpec& spec) : spec_(spec) { bits_.put(header_word(spec), 32); }

    // Appends the low `bits` bits of value, most significant first.
    void put(uint32_t value, int32_t bits) { bits_.put(value, bits); }

    // The whole frame: what was written, zero-padded to the frame length.
    std::vector<uint8_t> frame() const {
        std::vector<uint8_t> out = bits_.bytes();
        out.resize(static_cast<size_t>(frame_length(spec_)), 0);
        return out;
    }

private:
    FrameSpec spec_;
    BitWriter bits_;
};

}  // namespace zau_test
