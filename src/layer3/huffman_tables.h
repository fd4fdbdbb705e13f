// The built Huffman decoding tables (HuffDecodeTable), laid out one after another in
// huffman_storage by build_huffman_tables.
//
// A table is an array of 16-bit words: word 0 is the first-level width w0, word 1 is 0, then
// 2^w0 first-level entries indexed by the next w0 bits, then the sub-tables, each a header
// (its width W, then 0) followed by 2^W entries indexed by the W bits after the first w0.
// Big-value entry: bits 0..3 the bits taken (first level: in all; sub-table: beyond w0),
// bits 4..9 y, bits 10..15 x, both 6-bit signed, 31 marking an escaped 15. An entry with
// length 0 points to the sub-table whose header is at word 2 + 2^w0 + 2 * (entry >> 4).
// Count1 entry: bits 0..3 the bits taken, then y, x, w in 2-bit and v in 6-bit signed fields.
// The sign bits that follow a code word directly are part of the entry.
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kHuffmanStorageWords = 65536;
constexpr uint16_t kHuffmanNoCode = 0x8001;  // no code ends here; costs one bit
constexpr int32_t kHuffmanEscape = 31;       // x or y field of an escaped value
constexpr int32_t kLongestBigValueCode = 19;  // bits of the longest big-value code word (table 13)

extern uint16_t huffman_storage[kHuffmanStorageWords];
extern int32_t huffman_storage_used;          // words in use after the build
extern const uint16_t* big_value_tables[32];  // per table_select
extern const uint16_t* count1_tables[2];      // count1table_select 0 (A) and 1 (B)

}  // namespace zau
