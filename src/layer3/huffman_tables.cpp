// Builds the two-level Huffman decoding tables from the code tables, folding the sign bits
// that follow a code word directly into the lookup.
#include "layer3/huffman_tables.h"

#include "layer3/huffman.h"
#include "layer3/huffman_codes.h"

namespace zau {

uint16_t huffman_storage[kHuffmanStorageWords];
int32_t huffman_storage_used;
const uint16_t* big_value_tables[32];
const uint16_t* count1_tables[2];

namespace {

constexpr int32_t kMaxFirstLevelWidth = 10;
constexpr int32_t kMaxExtendedCodes = 256 * 4;

// One code word with its folded sign bits, and the entry it decodes to (without the length).
struct ExtendedCode {
    uint32_t word;
    int32_t length;
    uint16_t value;
};

struct CodeList {
    ExtendedCode codes[kMaxExtendedCodes];
    int32_t count = 0;

    void add(uint32_t word, int32_t length, uint16_t value) { codes[count++] = {word, length, value}; }
};

uint16_t field(int32_t value, int32_t bits) { return static_cast<uint16_t>(value & ((1 << bits) - 1)); }

// Lays out the codes as a two-level table at table; returns its size in words.
int32_t build_decode_table(const CodeList& list, uint16_t* table) {
    int32_t w0 = 0;
    for (int32_t i = 0; i < list.count; ++i) w0 = w0 > list.codes[i].length ? w0 : list.codes[i].length;
    if (w0 > kMaxFirstLevelWidth) w0 = kMaxFirstLevelWidth;
    const int32_t first_size = 1 << w0;

    int32_t sub_width[1 << kMaxFirstLevelWidth] = {};
    for (int32_t i = 0; i < list.count; ++i) {
        const ExtendedCode& code = list.codes[i];
        if (code.length <= w0) continue;
        const int32_t index = static_cast<int32_t>(code.word >> (code.length - w0));
        const int32_t width = code.length - w0;
        if (width > sub_width[index]) sub_width[index] = width;
    }

    table[0] = static_cast<uint16_t>(w0);
    table[1] = 0;
    uint16_t* first = table + 2;
    int32_t sub_start[1 << kMaxFirstLevelWidth] = {};
    int32_t next = 2 + first_size;
    for (int32_t index = 0; index < first_size; ++index) {
        if (sub_width[index] == 0) {
            first[index] = kHuffmanNoCode;
            continue;
        }
        const int32_t width = sub_width[index];
        first[index] = static_cast<uint16_t>(((next - first_size - 2) / 2) << 4);
        table[next] = static_cast<uint16_t>(width);
        table[next + 1] = 0;
        for (int32_t k = 0; k < (1 << width); ++k) table[next + 2 + k] = kHuffmanNoCode;
        sub_start[index] = next + 2;
        next += 2 + (1 << width);
    }

    for (int32_t i = 0; i < list.count; ++i) {
        const ExtendedCode& code = list.codes[i];
        if (code.length <= w0) {
            const int32_t shift = w0 - code.length;
            const int32_t start = static_cast<int32_t>(code.word << shift);
            for (int32_t k = 0; k < (1 << shift); ++k) first[start + k] = code.value | field(code.length, 4);
        } else {
            const int32_t beyond = code.length - w0;
            const int32_t index = static_cast<int32_t>(code.word >> beyond);
            const int32_t shift = sub_width[index] - beyond;
            const int32_t start = static_cast<int32_t>(code.word & ((1u << beyond) - 1)) << shift;
            uint16_t* sub = table + sub_start[index];
            for (int32_t k = 0; k < (1 << shift); ++k) sub[start + k] = code.value | field(beyond, 4);
        }
    }
    return next;
}

// Value as stored in an entry: 31 for an escape, else negated when its sign bit is set.
int32_t signed_value(int32_t value, bool escape, uint32_t sign) {
    if (escape) return kHuffmanEscape;
    return sign ? -value : value;
}

// A big-value table: x's sign is folded when x is non-zero and not an escape; y's when y is
// non-zero and neither y nor x is an escape (an escaped x puts its linbits before y's sign).
void list_big_value_codes(const HuffCodeTable& source, bool has_linbits, CodeList* list) {
    const int32_t dim = source.dimension;
    for (int32_t x = 0; x < dim; ++x) {
        for (int32_t y = 0; y < dim; ++y) {
            const int32_t i = x * dim + y;
            const bool x_escape = has_linbits && x == 15;
            const bool y_escape = has_linbits && y == 15;
            const int32_t sx = x != 0 && !x_escape ? 1 : 0;
            const int32_t sy = y != 0 && !y_escape && !x_escape ? 1 : 0;
            const int32_t signs = sx + sy;
            for (uint32_t s = 0; s < (1u << signs); ++s) {
                const uint32_t y_sign = sy ? s & 1 : 0;
                const uint32_t x_sign = sx ? (sy ? s >> 1 : s) & 1 : 0;
                const int32_t xv = signed_value(x, x_escape, x_sign);
                const int32_t yv = signed_value(y, y_escape, y_sign);
                list->add((uint32_t{source.codes[i]} << signs) | s, source.lengths[i] + signs,
                          static_cast<uint16_t>((field(xv, 6) << 10) | (field(yv, 6) << 4)));
            }
        }
    }
}

// A count1 table: the signs of all non-zero values of v, w, x, y follow, v's first.
void list_count1_codes(const HuffCodeTable& source, CodeList* list) {
    for (int32_t vwxy = 0; vwxy < 16; ++vwxy) {
        const int32_t magnitude[4] = {(vwxy >> 3) & 1, (vwxy >> 2) & 1, (vwxy >> 1) & 1, vwxy & 1};
        int32_t signs = 0;
        for (int32_t m : magnitude) signs += m;
        for (uint32_t s = 0; s < (1u << signs); ++s) {
            int32_t value[4];
            int32_t remaining = signs;
            for (int32_t k = 0; k < 4; ++k) {
                value[k] = magnitude[k];
                if (magnitude[k]) {
                    --remaining;
                    if ((s >> remaining) & 1) value[k] = -1;
                }
            }
            list->add((uint32_t{source.codes[vwxy]} << signs) | s, source.lengths[vwxy] + signs,
                      static_cast<uint16_t>((field(value[0], 6) << 10) | (field(value[1], 2) << 8) | (field(value[2], 2) << 6) |
                                            (field(value[3], 2) << 4)));
        }
    }
}

}  // namespace

void build_huffman_tables() {
    static bool built = false;
    if (built) return;
    CodeList list;
    for (int32_t k = 0; k < 4; ++k) huffman_storage[k] = 0;
    big_value_tables[0] = huffman_storage;
    int32_t used = 4;
    const HuffCodeTable* previous_source = nullptr;
    bool previous_linbits = false;
    for (int32_t i = 1; i < 32; ++i) {
        const HuffCodeTable* source = huffman_code_source(i);
        const bool has_linbits = huffman_linbits[i] != 0;
        if (source == nullptr || (source == previous_source && has_linbits == previous_linbits)) {
            big_value_tables[i] = big_value_tables[i - 1];
        } else {
            list.count = 0;
            list_big_value_codes(*source, has_linbits, &list);
            big_value_tables[i] = huffman_storage + used;
            used += build_decode_table(list, huffman_storage + used);
        }
        previous_source = source;
        previous_linbits = has_linbits;
    }
    for (int32_t t = 0; t < 2; ++t) {
        list.count = 0;
        list_count1_codes(count1_code_tables[t], &list);
        count1_tables[t] = huffman_storage + used;
        used += build_decode_table(list, huffman_storage + used);
    }
    huffman_storage_used = used;
    built = true;
}

}  // namespace zau
