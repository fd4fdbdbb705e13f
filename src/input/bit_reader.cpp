/*
 * Owns the word buffer behind the bit cursor and fills it with a frame's payload. A load copies
 * bytes from the window, swaps them in place and only then rewinds, because rewinding already
 * pulls the first words into the cursor's cache.
 */
#include "input/bit_reader.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "input/input_window.h"

namespace zau {

BitReader* bit_reader_create() {
    auto* reader = static_cast<BitReader*>(std::calloc(1, sizeof(BitReader)));
    if (!reader) return nullptr;
    reader->word_buffer = static_cast<uint32_t*>(std::calloc(1, kBitReaderBytes));
    if (!reader->word_buffer) {
        std::free(reader);
        return nullptr;
    }
    bits_rewind(reader);
    return reader;
}

void bit_reader_release(BitReader* reader) {
    if (!reader) return;
    std::free(reader->word_buffer);
    std::free(reader);
}

void bits_reset(BitReader* reader) {
    std::memset(reader->word_buffer, 0, kBitReaderBytes);
    bits_rewind(reader);
}

void words_to_big_endian(BitReader* reader, int32_t byte_count) {
    int32_t words = (byte_count + 3) / 4;
    if (words < 1) words = 1;
    if (words > kBitReaderWords) words = kBitReaderWords;
    uint32_t* word = reader->word_buffer;
    int32_t i = 0;
#if defined(__SSE2__)
    // Four words at a time: the bytes of each 16-bit half swapped, then the halves.
    for (; i + 4 <= words; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(word + i);
        const __m128i v = _mm_loadu_si128(at);
        // Bytes 11 22 33 44 load as halves 0x2211 and 0x4433; the shifts make them 0x1122 and
        // 0x3344, and 0xB1 exchanges neighbouring halves, giving 0x11223344.
        const __m128i halves = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(at, _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, 0xB1), 0xB1));
    }
#endif
    // Takes the last one to three words, or all of them without SSE2.
    for (; i < words; ++i) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(word + i);
        word[i] = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    }
}

int32_t payload_load(BitReader* reader, InputWindow* window, int32_t byte_count) {
    if (byte_count < 0) byte_count = 0;
    if (byte_count > kBitReaderBytes) byte_count = kBitReaderBytes;
    // A refill in here may leave by longjmp, with the buffer partly overwritten and the cursor not
    // rewound.
    window_copy(window, reinterpret_cast<uint8_t*>(reader->word_buffer), byte_count);
    words_to_big_endian(reader, byte_count);
    bits_rewind(reader);
    return 0;
}

}  // namespace zau
