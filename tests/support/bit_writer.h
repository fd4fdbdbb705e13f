// A writer of bit fields, most significant bit first, with the Layer III Huffman codes taken
// from the code tables as the standard lists them (not from the decoder's lookup tables).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layer3/huffman_codes.h"

namespace zau_test {

// The codes a table_select decodes with: 4 and 14 have none of their own and use 3 and 13.
inline const zau::HuffCodeTable& codes_for(int32_t table_select) {
    const int32_t own = table_select == 4 || table_select == 14 ? table_select - 1 : table_select;
    return *zau::huffman_code_source(own);
}

class BitWriter {
public:
    // Appends the low `bits` bits of value, most significant first.
    BitWriter& put(uint32_t value, int32_t bits) {
        for (int32_t i = bits - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
        return *this;
    }

    BitWriter& append(const BitWriter& other) {
        bits_.insert(bits_.end(), other.bits_.begin(), other.bits_.end());
        return *this;
    }

    // A big-value pair of table_select with its escapes and signs, as an encoder writes it.
    BitWriter& pair(int32_t table_select, int32_t x, int32_t y) {
        const zau::HuffCodeTable& table = codes_for(table_select);
        const int32_t linbits = zau::huffman_linbits[table_select];
        const int32_t cx = linbits && std::abs(x) >= 15 ? 15 : std::abs(x);
        const int32_t cy = linbits && std::abs(y) >= 15 ? 15 : std::abs(y);
        const int32_t i = cx * table.dimension + cy;
        put(table.codes[i], table.lengths[i]);
        for (int32_t v : {x, y}) {
            const int32_t magnitude = std::abs(v);
            if (linbits && magnitude >= 15) put(static_cast<uint32_t>(magnitude - 15), linbits);
            if (magnitude) put(v < 0, 1);
        }
        return *this;
    }

    // A count1 quadruple (values -1, 0, 1) of table A (0) or B (1).
    BitWriter& quad(int32_t table, int32_t v, int32_t w, int32_t x, int32_t y) {
        const zau::HuffCodeTable& codes = zau::count1_code_tables[table];
        const int32_t i = (v != 0) * 8 + (w != 0) * 4 + (x != 0) * 2 + (y != 0);
        put(codes.codes[i], codes.lengths[i]);
        for (int32_t value : {v, w, x, y}) {
            if (value) put(value < 0, 1);
        }
        return *this;
    }

    int32_t size() const { return static_cast<int32_t>(bits_.size()); }
    bool bit(int32_t i) const { return bits_[static_cast<size_t>(i)]; }

    // The bits as bytes, the last one padded with zeros.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i) {
            if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

}  // namespace zau_test
