// The Huffman code tables of Layer III in the form the standard lists them: per (x, y) pair,
// or per count1 quadruple vwxy, the code word and its length.
#pragma once

#include <cstdint>

namespace zau {

struct HuffCodeTable {
    int32_t dimension;       // values per axis: the entry of (x, y) is at x * dimension + y
    const uint16_t* codes;   // hcod, right-aligned
    const uint8_t* lengths;  // hlen
};

// Source of each table_select, or null for a table without codes (0) or unused (4, 14); 16..23
// share table 16's codes and 24..31 table 24's.
const HuffCodeTable* huffman_code_source(int32_t table_select);

// Bits that follow an escaped value 15 (tables 16..31); 0 for tables 0..15.
extern const int32_t huffman_linbits[32];

// Count1 tables A (0) and B (1), indexed by vwxy = 8v + 4w + 2x + y.
extern const HuffCodeTable count1_code_tables[2];

}  // namespace zau
