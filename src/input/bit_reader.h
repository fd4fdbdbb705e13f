// One frame's payload as big-endian 32-bit words, read most significant bit first through the
// reader's cursor.
#pragma once

#include <cstdint>

#include "input/bit_cursor.h"
#include "zauam6.h"

namespace zau {

struct BitReader {
    uint32_t* word_buffer;  // kBitReaderWords words
    BitCursor cursor;
};

BitReader* bit_reader_create();
void bit_reader_release(BitReader* reader);
// Clears the buffer; the cursor stands at its start.
void bits_reset(BitReader* reader);

// Puts the cursor at the start of the buffer, once the words it reads are in place.
inline void bits_rewind(BitReader* reader) { reader->cursor.seek(reader->word_buffer, 0); }

// The next n bits (0..32), first bit most significant, in the low n bits; zeros past the end
// of the buffer.
inline uint32_t bits_get(BitReader* reader, int32_t n) { return reader->cursor.read(n); }

inline int32_t bits_consumed(const BitReader* reader) { return reader->cursor.position(); }

// Swaps the first ceil(n/4) words (at least one) of the buffer to big-endian order.
void words_to_big_endian(BitReader* reader, int32_t byte_count);

// Copies n bytes from the window's read position into the reader and rewinds it; refills the
// window once when the payload runs past the end of the delivered bytes.
int32_t payload_load(BitReader* reader, InputWindow* window, int32_t byte_count);

}  // namespace zau
