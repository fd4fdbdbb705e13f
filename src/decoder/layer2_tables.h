// Layer II allocation tables and quantisation classes.
#pragma once

#include <cstdint>

namespace zau {

// An allocation class: 16 packed words indexed by the allocation code. Entry 0 holds the
// class's nbal (bits of the allocation field) in its low 16 bits. Every other entry packs bits
// 0-15 levels (quantisation steps), bits 16-23 sample_bits (bits per code: per sample, or per
// group of three samples when grouped), bits 24-30 quant_class (row of QuantClassTable) and
// bit 31 grouped. Every code an nbal-bit field can hold has an entry.
struct AllocationClass {
    uint32_t entries[16];
};

inline int32_t class_nbal(const AllocationClass& allocation_class) {
    return static_cast<int32_t>(allocation_class.entries[0] & 0xFFFF);
}
inline int32_t entry_levels(uint32_t entry) { return static_cast<int32_t>(entry & 0xFFFF); }
inline int32_t entry_sample_bits(uint32_t entry) { return static_cast<int32_t>((entry >> 16) & 0xFF); }
inline int32_t entry_quant_class(uint32_t entry) { return static_cast<int32_t>((entry >> 24) & 0x7F); }
inline bool entry_grouped(uint32_t entry) { return (entry >> 31) != 0; }

// Grouped classes (3, 5 and 9 steps) code three samples in one field.
constexpr bool levels_grouped(int32_t levels) { return levels == 3 || levels == 5 || levels == 9; }

// Bits per code of a class with `levels` steps: per group of three samples when grouped (5, 7,
// 10), else log2(levels + 1).
constexpr int32_t levels_sample_bits(int32_t levels) {
    if (levels_grouped(levels)) return levels == 3 ? 5 : (levels == 5 ? 7 : 10);
    int32_t bits = 0;
    while ((1 << bits) < levels + 1) ++bits;
    return bits;
}

// One allocation table: its sblimit and the class of every subband below it.
struct AllocationLayout {
    int32_t sblimit;
    const AllocationClass* classes[32];
};

// The layout for a frame: id 0 uses the lower-sampling-frequency table; id 1 chooses by bit
// rate per channel (bit/s) and sampling rate (Hz).
const AllocationLayout& select_allocation_layout(int32_t id, int32_t bitrate, int32_t nch, int32_t sampling_rate);

// The step counts of the quantisation classes, in QuantClassTable's row order.
constexpr int32_t kQuantClasses = 17;
constexpr int32_t kQuantClassLevels[kQuantClasses] = {3,   5,    7,    9,    15,   31,    63,    127,  255,
                                                      511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};

// Rows numbered by the 17 step counts 3, 5, 7, 9, 15, 31, ..., 65535: the standard's C and
// its D minus one, as printed.
struct QuantClass {
    double c;
    double d_minus_one;
};
extern const QuantClass QuantClassTable[kQuantClasses];

}  // namespace zau
