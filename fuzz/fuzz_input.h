// Reading a fuzzer input piece by piece: single bytes and small integers from the front, the
// rest as one block. Past the end every read yields zero, so a short input is still a
// complete program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zau_fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool more() const { return pos_ < size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint8_t peek() const { return pos_ < size_ ? data_[pos_] : 0; }

    uint32_t u16() {
        const uint32_t low = byte();
        return low | (uint32_t{byte()} << 8);
    }

    uint32_t u32() {
        const uint32_t low = u16();
        return low | (u16() << 16);
    }

    // The next count bytes (fewer at the end) as a block.
    const uint8_t* take(size_t count, size_t* taken) {
        const size_t left = size_ - pos_;
        *taken = count < left ? count : left;
        const uint8_t* block = data_ + pos_;
        pos_ += *taken;
        return block;
    }

    const uint8_t* rest(size_t* taken) { return take(size_ - pos_, taken); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace zau_fuzz
