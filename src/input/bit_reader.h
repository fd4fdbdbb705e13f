// One frame's payload as big-endian 32-bit words, read most significant bit first.
#pragma once

#include <cstdint>

struct AudioStream;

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

// Advances past the next n bits (0..32) and returns them in the low n bits, with whatever
// bits came before them above (callers mask). The reader never leaves its buffer: a read past
// the last word keeps returning bits of the last word.
inline uint32_t bits_take(BitReader* reader, int32_t n) {
    int32_t index = reader->bit_index - n;
    uint32_t value;
    if (index >= 0) {
        value = (*reader->word_pos >> index) >> 1;
    } else {
        index += 32;
        uint32_t previous = *reader->word_pos;
        if (reader->word_pos + 1 < reader->word_buffer + kBitReaderWords) ++reader->word_pos;
        value = (previous << (31 - index)) | ((*reader->word_pos >> index) >> 1);
    }
    reader->bit_index = index;
    return value;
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
int32_t payload_load(AudioStream* stream, int32_t byte_count);

}  // namespace zau
