// One frame's payload as big-endian 32-bit words, read most significant bit first.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

constexpr int32_t kBitReaderBytes = 8192;
constexpr int32_t kBitReaderWords = kBitReaderBytes / 4;

struct BitReader {
    int32_t bit_index;       // next unread bit in *word_pos: 31 = most significant
    uint32_t* word_buffer;   // kBitReaderWords words
    int32_t word_capacity;   // bytes
    uint32_t* word_begin;    // first word of the current payload
    uint32_t* word_pos;      // word holding the next unread bit
};

BitReader* bit_reader_create();
void bit_reader_release(BitReader* reader);
void bits_reset(BitReader* reader);

// Rewinds to the start of the buffer, as every payload load does.
inline void bits_rewind(BitReader* reader) {
    reader->word_pos = reader->word_begin;
    reader->bit_index = 31;
}

// Advances the position (word_pos, bit_index) past the next n bits (0..32) and returns them in
// the low n bits, with whatever bits came before them above (callers mask). When checked, the
// position never passes the last word of the buffer ending at buffer_end: a read past it keeps
// returning bits of the last word.
template <bool kChecked>
inline uint32_t take_bits(uint32_t*& word_pos, int32_t& bit_index, const uint32_t* buffer_end, int32_t n) {
    int32_t index = bit_index - n;
    uint32_t value;
    if (index >= 0) {
        value = (*word_pos >> index) >> 1;
    } else {
        index += 32;
        uint32_t previous = *word_pos;
        if (!kChecked || word_pos + 1 < buffer_end) ++word_pos;
        value = (previous << (31 - index)) | ((*word_pos >> index) >> 1);
    }
    bit_index = index;
    return value;
}

// The next n bits (0..32) in the low n bits, with whatever bits came before them above.
inline uint32_t bits_take(BitReader* reader, int32_t n) {
    return take_bits<true>(reader->word_pos, reader->bit_index, reader->word_buffer + kBitReaderWords, n);
}

// A reader's position held apart from it, so that it can stay in registers, for a run of reads
// that bits_clear_of_end has found to end before the buffer's last word: the end check of
// bits_take could not fire in it. bits_release hands the position back.
struct HeldBitPosition {
    uint32_t* word_pos;
    int32_t bit_index;
};

// Whether the next n bits end before the last word of the buffer.
inline bool bits_clear_of_end(const BitReader* reader, int32_t n) {
    return reader->word_buffer + kBitReaderWords - reader->word_pos > n / 32 + 2;
}

inline HeldBitPosition bits_hold(const BitReader* reader) { return HeldBitPosition{reader->word_pos, reader->bit_index}; }

inline void bits_release(BitReader* reader, const HeldBitPosition& held) {
    reader->word_pos = held.word_pos;
    reader->bit_index = held.bit_index;
}

inline uint32_t held_bits_take(HeldBitPosition& held, int32_t n) {
    return take_bits<false>(held.word_pos, held.bit_index, nullptr, n);
}

// The next n bits (0..32), first bit most significant, in the low n bits.
inline uint32_t bits_get(BitReader* reader, int32_t n) {
    const uint32_t value = bits_take(reader, n);
    return n == 32 ? value : value & ((uint32_t{1} << n) - 1u);
}

inline int32_t bits_consumed(const BitReader* reader) {
    return static_cast<int32_t>(reader->word_pos - reader->word_begin) * 32 + 31 - reader->bit_index;
}

// Swaps the first ceil(n/4) words (at least one) of the buffer to big-endian order.
void words_to_big_endian(BitReader* reader, int32_t byte_count);

// Copies n bytes from the window's read position into the reader and rewinds it; refills the
// window once when the payload runs past the end of the delivered bytes.
int32_t payload_load(BitReader* reader, InputWindow* window, int32_t byte_count);

}  // namespace zau
