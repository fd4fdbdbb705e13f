// A read position in the bit reader's buffer of big-endian 32-bit words, most significant bit
// first, with the next bits held in a register of the native word size (64 bits on x86-64, 32 on
// i386, where a 64-bit value would take a pair of registers) so that a read costs a shift or two.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zau {

constexpr int32_t kBitReaderBytes = 8192;
constexpr int32_t kBitReaderWords = kBitReaderBytes / 4;
constexpr int32_t kBitReaderBits = kBitReaderWords * 32;

// What a fill does at the buffer's end. kChecked reads the words past it as zeros and never
// touches them; kUnchecked loads without the test, for a run of reads that clear_of_end has
// found to stay inside the buffer.
enum class Bounds { kChecked, kUnchecked };

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words are loaded in pairs on a little-endian CPU");

template <typename Cache>
class BitCursorOf {
    static_assert(std::is_same_v<Cache, uint64_t> || std::is_same_v<Cache, uint32_t>, "a 64-bit or 32-bit cache");

public:
    static constexpr int32_t kCacheBits = 8 * sizeof(Cache);
    // Bits available after a fill: all of the cache's but one, so that a fill never shifts by
    // the cache's width.
    static constexpr int32_t kFillBits = kCacheBits - 1;

    // Moves to bit `position` of the kBitReaderWords words at `words`, clamped to their bits.
    void seek(const uint32_t* words, int32_t position) {
        words_ = words;
        seek(position);
    }

    void seek(int32_t position) {
        if (position < 0) position = 0;
        if (position > kBitReaderBits - 1) position = kBitReaderBits - 1;
        cache_ = 0;
        count_ = 0;
        next_ = position;
        fill();
    }

    // Bits from the start of the buffer to the next unread one; past the end after reads of
    // the zeros there.
    int32_t position() const { return next_ - count_; }

    // Bits in the cache, consumable without a fill.
    int32_t available() const { return count_; }

    // Whether a run of reads of `bits` bits in all, and the words its fills load ahead, stay
    // inside the buffer.
    bool clear_of_end(int32_t bits) const { return position() + bits + 2 * kCacheBits <= kBitReaderBits; }

    // Makes kFillBits bits available: one load of the words that hold them, wherever the
    // position stands in its word.
    template <Bounds kBounds = Bounds::kChecked>
    void fill() {
        cache_ |= window<kBounds>() >> count_;
        next_ += kFillBits - count_;
        count_ = kFillBits;
    }

    // The next n bits (1..32, no more than kFillBits and than are available) without consuming
    // them.
    uint32_t peek(int32_t n) const { return static_cast<uint32_t>(cache_ >> (kCacheBits - n)); }

    // Consumes n bits (0..kFillBits, no more than are available).
    void consume(int32_t n) {
        cache_ <<= n;
        count_ -= n;
    }

    // The next n bits (1..32, no more than kFillBits and than are available).
    uint32_t take(int32_t n) {
        const uint32_t value = peek(n);
        consume(n);
        return value;
    }

    // The n bits (1..32) from bit `at` of the buffer on, wherever the cursor stands: reads at
    // positions fixed in advance need no order. kChecked reads the words past the end as zeros.
    template <Bounds kBounds = Bounds::kChecked>
    uint32_t peek_at(uint32_t at, int32_t n) const {
        const uint64_t bits = word_pair<kBounds>(static_cast<int32_t>(at >> 5)) << (at & 31);
        return static_cast<uint32_t>(bits >> 32) >> (32 - n);
    }

    // Moves n bits (n >= 0) on, as reads of n bits would.
    void skip(int32_t n) {
        if (n <= count_) {
            consume(n);
            return;
        }
        next_ = position() + n;
        cache_ = 0;
        count_ = 0;
        fill();
    }

    // The next n bits (0..32), first bit most significant, in the low n bits, loading as needed.
    template <Bounds kBounds = Bounds::kChecked>
    uint32_t read(int32_t n) {
        if constexpr (kFillBits < 32) {
            if (n > kFillBits) {
                const uint32_t high = read_available<kBounds>(16);
                return (high << (n - 16)) | read_available<kBounds>(n - 16);
            }
        }
        return read_available<kBounds>(n);
    }

private:
    // read for n up to kFillBits.
    template <Bounds kBounds>
    uint32_t read_available(int32_t n) {
        if (count_ < n) fill<kBounds>();
        const uint32_t value = static_cast<uint32_t>((cache_ >> 1) >> (kFillBits - n));
        consume(n);
        return value;
    }

    template <Bounds kBounds>
    uint32_t word(int32_t index) const {
        return kBounds == Bounds::kUnchecked || index < kBitReaderWords ? words_[index] : 0;
    }

    // Words index and index + 1 as one 64-bit value, the first most significant: inside the
    // buffer one load, its halves swapped (x86 is little-endian).
    template <Bounds kBounds>
    uint64_t word_pair(int32_t index) const {
        if (kBounds == Bounds::kUnchecked || index + 1 < kBitReaderWords) {
            uint64_t pair;
            std::memcpy(&pair, words_ + index, sizeof pair);
            return (pair << 32) | (pair >> 32);
        }
        return uint64_t{word<kBounds>(index)} << 32;
    }

    // The kCacheBits bits from bit next_ on. The cache holds, after its count_ bits, zeros or
    // the bits that follow them, so that OR-ing this in after them changes nothing but the
    // missing bits.
    template <Bounds kBounds>
    Cache window() const {
        const int32_t index = next_ >> 5;
        const int32_t shift = next_ & 31;
        if constexpr (kCacheBits == 64) {
            const uint64_t head = word_pair<kBounds>(index);
            return (head << shift) | (uint64_t{word<kBounds>(index + 2)} >> (32 - shift));
        } else {
            return (word<kBounds>(index) << shift) | ((word<kBounds>(index + 1) >> 1) >> (31 - shift));
        }
    }

    const uint32_t* words_;
    Cache cache_;    // the next count_ bits, most significant first, then zeros or the bits after them
    int32_t count_;  // 0..kFillBits
    int32_t next_;   // the first bit not in the count_ bits of the cache
};

// The cache is the width of a pointer.
using BitCursor = BitCursorOf<std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>>;

}  // namespace zau
