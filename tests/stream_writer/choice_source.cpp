/*
 * Draws repeatable numbers below a count, either by mixing a stepped 64-bit state or by using up
 * input bytes until the mixer, seeded from their digest, takes over.
 */
#include "stream_writer/choice_source.h"

namespace zau_test {

uint32_t SeededChoices::draw(uint32_t count) {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(((z ^ (z >> 31)) >> 32) % count);
}

uint32_t ByteChoices::draw(uint32_t count) {
    if (pos_ >= size_) return static_cast<uint32_t>(tail_.below(static_cast<int32_t>(count)));
    uint32_t value = 0;
    for (uint32_t span = count - 1; span != 0 && pos_ < size_; span >>= 8, ++pos_) {
        value = (value << 8) | data_[pos_];
        digest_ = (digest_ ^ data_[pos_]) * 0x100000001B3ull;
    }
    // Seeding happens with the last byte, so the next draw already finds the tail ready. Empty
    // input never gets here and keeps seed 0.
    if (pos_ >= size_) tail_ = SeededChoices(digest_);
    return value % count;
}

}  // namespace zau_test
