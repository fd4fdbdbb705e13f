// A read position in the bit reader's buffer of big-endian 32-bit words, most significant bit
// first, with the next bits held in a 64-bit register so that a read costs a shift or two.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kBitReaderBytes = 8192;
constexpr int32_t kBitReaderWords = kBitReaderBytes / 4;
constexpr int32_t kBitReaderBits = kBitReaderWords * 32;

// What a fill does at the buffer's end. kChecked reads the words past it as zeros and never
// touches them; kUnchecked loads without the test, for a run of reads that clear_of_end has
// found to stay inside the buffer.
enum class Bounds { kChecked, kUnchecked };

class BitCursor {
public:
    // Moves to bit `position` of the kBitReaderWords words at `words`, clamped to their bits.
    void seek(const uint32_t* words, int32_t position) {
        words_ = words;
        seek(position);
    }

    void seek(int32_t position) {
        if (position < 0) position = 0;
        if (position > kBitReaderBits - 1) position = kBitReaderBits - 1;
        next_word_ = position >> 5;
        cache_ = 0;
        count_ = 0;
        fill();
        consume(position & 31);
    }

    // Bits from the start of the buffer to the next unread one; past the end after reads of
    // the zeros there.
    int32_t position() const { return next_word_ * 32 - count_; }

    // Whether a run of reads of `bits` bits in all, and the words its fills load ahead, stay
    // inside the buffer.
    bool clear_of_end(int32_t bits) const { return position() + bits + 96 <= kBitReaderBits; }

    // Makes at least 33 bits available.
    template <Bounds kBounds = Bounds::kChecked>
    void fill() {
        while (count_ <= 32) load_word<kBounds>();
    }

    // The next n bits (1..32, no more than are available) without consuming them.
    uint32_t peek(int32_t n) const { return static_cast<uint32_t>(cache_ >> (64 - n)); }

    // Consumes n bits (0..32, no more than are available).
    void consume(int32_t n) {
        cache_ <<= n;
        count_ -= n;
    }

    // The next n bits (1..32, no more than are available).
    uint32_t take(int32_t n) {
        const uint32_t value = peek(n);
        consume(n);
        return value;
    }

    // The next n bits (0..32), first bit most significant, in the low n bits, loading as needed.
    template <Bounds kBounds = Bounds::kChecked>
    uint32_t read(int32_t n) {
        if (count_ < n) load_word<kBounds>();
        const uint32_t value = static_cast<uint32_t>((cache_ >> 1) >> (63 - n));
        consume(n);
        return value;
    }

private:
    // Appends the next word to the cache, which must hold 32 bits or fewer.
    template <Bounds kBounds>
    void load_word() {
        const uint32_t word = kBounds == Bounds::kUnchecked || next_word_ < kBitReaderWords ? words_[next_word_] : 0;
        cache_ |= uint64_t{word} << (32 - count_);
        ++next_word_;
        count_ += 32;
    }

    const uint32_t* words_;
    uint64_t cache_;  // the next count_ bits, most significant first, then zeros
    int32_t count_;
    int32_t next_word_;  // the first word not yet in the cache
};

}  // namespace zau
