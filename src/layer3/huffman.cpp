// Layer III Huffman decoding: the big-value regions of pairs and the count1 region of
// quadruples, read through the bit reader's cursor.
#include "layer3/huffman.h"

#include <cstring>

#include "decoder/frame_header.h"
#include "layer3/band_tables.h"
#include "layer3/huffman_codes.h"
#include "layer3/huffman_tables.h"
#include "synthesis/synthesis_dispatch.h"

namespace zau {

namespace {

// The most bits one big-value pair takes: its code word with the folded signs; with linbits,
// the code word and per escaped value 13 linbits and a sign.
constexpr int32_t kMostPairCodeBits = kLongestBigValueCode + 2;
constexpr int32_t kMostEscapeBits = 13 + 1;
constexpr int32_t kMostPairBits = kLongestBigValueCode + 2 * kMostEscapeBits;
// The most bits one count1 quadruple takes: the longest code word and four signs.
constexpr int32_t kMostQuadBits = 6 + 4;

// Pairs of a table without linbits that one fill covers: three with the 64-bit cache, one
// with the 32-bit one. Where a fill does not cover a whole pair with its escapes (the 32-bit
// cache), one comes before each escaped value and before a sign that follows one if fewer bits
// than those are left.
constexpr int32_t kPlainPairsPerFill = BitCursor::kFillBits / kMostPairCodeBits;
static_assert(kPlainPairsPerFill >= 1, "a fill covers a pair's code word");
constexpr bool kFillsPerEscape = BitCursor::kFillBits < kMostPairBits;
// Count1 quadruples that one fill covers: six with the 64-bit cache, three with the 32-bit one.
constexpr int32_t kQuadsPerFill = BitCursor::kFillBits / kMostQuadBits;

template <Bounds kBounds>
void fill_for_escape(BitCursor& cursor, int32_t bits) {
    if constexpr (kFillsPerEscape) {
        if (cursor.available() < bits) cursor.fill<kBounds>();
    }
}

// An escaped value: 15 plus linbits bits, then its sign.
template <Bounds kBounds>
int32_t read_escaped(BitCursor& cursor, int32_t linbits) {
    fill_for_escape<kBounds>(cursor, linbits + 1);
    const uint32_t bits = cursor.take(linbits + 1);
    const int32_t value = 15 + static_cast<int32_t>(bits >> 1);
    return bits & 1 ? -value : value;
}

int32_t entry_x(uint32_t entry) { return static_cast<int16_t>(entry) >> 10; }
int32_t entry_y(uint32_t entry) { return static_cast<int16_t>(entry << 6) >> 10; }

// The entry of the next pair's code word, its bits (code and folded signs) consumed; the
// cursor holds enough of them. The built tables have an entry for every code (no
// kHuffmanNoCode is left), so every entry is a pair.
inline __attribute__((always_inline)) uint32_t next_pair(BitCursor& cursor, const uint16_t* first, int32_t w0) {
    uint32_t entry = first[cursor.peek(w0)];
    if ((entry & 15) == 0) {
        cursor.consume(w0);
        const uint16_t* sub = first + (1 << w0) + 2 * (entry >> 4);
        entry = sub[2 + cursor.peek(sub[0])];
    }
    cursor.consume(static_cast<int32_t>(entry & 15));
    return entry;
}

// The next pair into dest[0], dest[1]; with kEscapes (a table with linbits), escaped values
// and a sign after an escaped x are read after the code word.
template <Bounds kBounds, bool kEscapes>
inline __attribute__((always_inline)) void decode_pair(BitCursor& cursor, const uint16_t* first, int32_t w0, int32_t linbits,
                                                       int16_t* dest) {
    const uint32_t entry = next_pair(cursor, first, w0);
    int32_t x = entry_x(entry);
    int32_t y = entry_y(entry);
    if constexpr (kEscapes) {
        if (x == kHuffmanEscape) {
            x = read_escaped<kBounds>(cursor, linbits);
            if (y == kHuffmanEscape) {
                y = read_escaped<kBounds>(cursor, linbits);
            } else if (y != 0) {
                fill_for_escape<kBounds>(cursor, 1);
                if (cursor.take(1)) y = -y;
            }
        } else if (y == kHuffmanEscape) {
            y = read_escaped<kBounds>(cursor, linbits);
        }
    }
    dest[0] = static_cast<int16_t>(x);
    dest[1] = static_cast<int16_t>(y);
}

// count values as pairs. Tables without linbits (table_select 1..15) have a loop without
// escape tests, those with linbits (16..31) one with them. Without linbits, a group of pairs
// takes one fill. With them, where a fill covers a whole pair with its escapes (the 64-bit
// cache) each pair takes one; else (the 32-bit cache) a fill comes only when fewer bits than a
// code word are left, which measures faster there. Without linbits the same test costs more
// than it saves: short codes make its branch hard to predict.
template <Bounds kBounds, bool kEscapes>
void decode_pairs(BitCursor& cursor, const uint16_t* table, int32_t linbits, int16_t* dest, int32_t count) {
    const int32_t w0 = table[0];
    const uint16_t* first = table + 2;
    int32_t i = 0;
    if constexpr (kEscapes && kFillsPerEscape) {
        for (; i + 1 < count; i += 2) {
            if (cursor.available() < kMostPairCodeBits) cursor.fill<kBounds>();
            decode_pair<kBounds, kEscapes>(cursor, first, w0, linbits, dest + i);
        }
        return;
    }
    constexpr int32_t kGroup = kEscapes ? 2 : 2 * kPlainPairsPerFill;
    for (; i + kGroup <= count; i += kGroup) {
        cursor.fill<kBounds>();
#pragma GCC unroll 4
        for (int32_t k = 0; k < kGroup; k += 2) decode_pair<kBounds, kEscapes>(cursor, first, w0, linbits, dest + i + k);
    }
    for (; i + 1 < count; i += 2) {
        cursor.fill<kBounds>();
        decode_pair<kBounds, kEscapes>(cursor, first, w0, linbits, dest + i);
    }
}

// Decodes count values (count is even: every region boundary is) as pairs with table_select.
// The cursor is copied to a local so that it stays in registers through the region.
template <Bounds kBounds>
void decode_big_values(BitCursor& cursor, int32_t table_select, int16_t* dest, int32_t count) {
    if (count <= 0) return;
    if (table_select == 0) {
        for (int32_t i = 0; i < count; ++i) dest[i] = 0;
        return;
    }
    const uint16_t* table = big_value_tables[table_select];
    const int32_t linbits = huffman_linbits[table_select];
    BitCursor local = cursor;
    if (linbits == 0) {
        decode_pairs<kBounds, false>(local, table, linbits, dest, count);
    } else {
        decode_pairs<kBounds, true>(local, table, linbits, dest, count);
    }
    cursor = local;
}

// The values v, w, x, y of a count1 entry, indexed by its bits 4..11: the low two bits of each
// signed field, which tell -1, 0 and 1 apart.
struct Count1Quads {
    int16_t values[256][4];
};

constexpr Count1Quads make_count1_quads() {
    Count1Quads quads{};
    for (int32_t index = 0; index < 256; ++index) {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t field = (index >> (6 - 2 * k)) & 3;
            quads.values[index][k] = static_cast<int16_t>(field >= 2 ? field - 4 : field);
        }
    }
    return quads;
}

constexpr Count1Quads kCount1Quads = make_count1_quads();

// The entry of the next count1 code word, its bits consumed and taken off remaining_bits.
inline __attribute__((always_inline)) uint32_t next_quad(BitCursor& cursor, const uint16_t* first, int32_t w0,
                                                         int32_t& remaining_bits) {
    const uint32_t entry = first[cursor.peek(w0)];
    const int32_t length = static_cast<int32_t>(entry & 15);
    cursor.consume(length);
    remaining_bits -= length;
    return entry;
}

const int16_t* quad_values(uint32_t entry) { return kCount1Quads.values[(entry >> 4) & 255]; }

// Decodes quadruples from index start while remaining_bits of the granule/channel are left,
// one fill per kQuadsPerFill of them, then puts the cursor exactly at its end; returns the end
// position for nonzero_count. Like the big-value tables, the count1 tables have an entry for
// every code. While a whole fill's quadruples fit below the granule's end, the only test per
// quadruple is that of the bits left; the last few take the full tests.
template <Bounds kBounds>
int32_t decode_count1(BitCursor& cursor, int32_t table_select, int16_t* values, int32_t start, int32_t remaining_bits) {
    const uint16_t* table = count1_tables[table_select & 1];
    const int32_t w0 = table[0];
    const uint16_t* first = table + 2;
    int32_t i = start;
    int32_t r = remaining_bits;
    while (r > 0 && i <= kGranuleLines - 4 * kQuadsPerFill) {
        cursor.fill<kBounds>();
#pragma GCC unroll 6
        for (int32_t n = 0; n < kQuadsPerFill; ++n) {
            std::memcpy(values + i, quad_values(next_quad(cursor, first, w0, r)), 4 * sizeof(int16_t));
            i += 4;
            if (r <= 0) break;
        }
    }
    while (i < kGranuleLines && r > 0) {
        cursor.fill<kBounds>();
        // A region that starts two values below the end keeps only the quadruple's first two.
        const int16_t* quad = quad_values(next_quad(cursor, first, w0, r));
        for (int32_t k = 0; k < 4 && i + k < kGranuleLines; ++k) values[i + k] = quad[k];
        i += 4;
    }
    if (r != 0) {
        cursor.seek(cursor.position() + r);
        // Data that ran past the granule/channel loses its last quadruple (or, if there was
        // none, its last four big values); the end position never goes below 0.
        if (r < 0) i = i >= 4 ? i - 4 : 0;
    }
    if (i < kGranuleLines) {
        for (int32_t k = i; k < kGranuleLines; ++k) values[k] = 0;
    } else {
        i = kGranuleLines;
    }
    while (i > 0 && values[i - 1] == 0) --i;
    return i;
}

// Where a granule/channel's regions lie and how they are coded.
struct Regions {
    const int32_t (&table_select)[3];
    int32_t region1;
    int32_t region2;
    int32_t big_count;
    int32_t count1table_select;
    int32_t end;  // the bit position after the granule/channel
};

template <Bounds kBounds>
int32_t decode_regions(BitCursor& cursor, const Regions& regions, int16_t* values) {
    decode_big_values<kBounds>(cursor, regions.table_select[0], values, regions.region1);
    decode_big_values<kBounds>(cursor, regions.table_select[1], values + regions.region1, regions.region2 - regions.region1);
    decode_big_values<kBounds>(cursor, regions.table_select[2], values + regions.region2, regions.big_count - regions.region2);
    return decode_count1<kBounds>(cursor, regions.count1table_select, values, regions.big_count, regions.end - cursor.position());
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZAU_HUFFMAN_BMI2 1
// The unchecked granule/channel compiled for BMI2, whose shifts by a register count (shlx,
// shrx) take the count from any register and leave the flags alone: a shorter chain from one
// code word to the next.
__attribute__((target("bmi2"), flatten)) int32_t decode_regions_bmi2(BitCursor& cursor, const Regions& regions, int16_t* values) {
    return decode_regions<Bounds::kUnchecked>(cursor, regions, values);
}
#else
#define ZAU_HUFFMAN_BMI2 0
#endif

int32_t decode_regions_unchecked(HuffmanVariant variant, BitCursor& cursor, const Regions& regions, int16_t* values) {
#if ZAU_HUFFMAN_BMI2
    if (variant == HuffmanVariant::kBmi2) return decode_regions_bmi2(cursor, regions, values);
#endif
    (void)variant;
    return decode_regions<Bounds::kUnchecked>(cursor, regions, values);
}

}  // namespace

bool huffman_variant_runs(HuffmanVariant variant) {
    if (variant == HuffmanVariant::kBaseline) return true;
#if ZAU_HUFFMAN_BMI2
    static const bool runs = cpu_runs_avx2() && __builtin_cpu_supports("bmi2");
    return runs;
#else
    return false;
#endif
}

int32_t huffman_decode(BitReader* reader, const FrameHeader& header, int32_t nch, Layer3Channels& channels, int32_t gr,
                       int32_t ch) {
    const HuffmanVariant variant = huffman_variant_runs(HuffmanVariant::kBmi2) ? HuffmanVariant::kBmi2 : HuffmanVariant::kBaseline;
    return huffman_decode_variant(variant, reader, header, nch, channels, gr, ch);
}

int32_t huffman_decode_variant(HuffmanVariant variant, BitReader* reader, const FrameHeader& header, int32_t nch,
                               Layer3Channels& channels, int32_t gr, int32_t ch) {
    const SideInfo& si = channels.side_info;

    // big_values above 288 would describe more than the granule's 576 values: the big-value
    // regions are cut at 576.
    int32_t big_count = 2 * si.big_values[gr][ch];
    if (big_count > kGranuleLines) big_count = kGranuleLines;

    int32_t region1;
    int32_t region2;
    if (si.window_switching_flag[gr][ch] == 1 && si.block_type[gr][ch] != 0) {
        region1 = is_mpeg1(header) || si.block_type[gr][ch] == 2 ? 36 : 54;
        region2 = big_count;
    } else {
        // Region counts that point past band 21 take the end of the table (576), which the
        // cut at big_count then limits.
        const int16_t* bands = long_band_start[(3 * header.version_id + header.sampling_frequency) % 12];
        int32_t band1 = si.region0_count[gr][ch] + 1;
        int32_t band2 = si.region0_count[gr][ch] + si.region1_count[gr][ch] + 2;
        if (band1 > 22) band1 = 22;
        if (band2 > 22) band2 = 22;
        region1 = bands[band1];
        region2 = bands[band2];
    }
    if (region1 > big_count) region1 = big_count;
    if (region2 > big_count) region2 = big_count;

    // The granule/channel's bits end part2_3_length after those of the ones before it in the
    // main data (granule 0 channels 0..nch-1, then granule 1).
    int32_t end = 0;
    for (int32_t g = 0; g <= gr; ++g) {
        for (int32_t c = 0; c < nch && (g < gr || c <= ch); ++c) end += si.part2_3_length[g][c];
    }

    // The reader's cursor, copied to a local so that it stays in registers through the loops;
    // a granule/channel whose most bits end well before the buffer's end is read without the
    // end checks.
    BitCursor cursor = reader->cursor;
    const Regions regions{si.table_select[gr][ch], region1, region2, big_count, si.count1table_select[gr][ch], end};
    const int32_t most_bits = big_count / 2 * kMostPairBits + (kGranuleLines - big_count + 3) / 4 * kMostQuadBits;
    const int32_t count = cursor.clear_of_end(most_bits)
                              ? decode_regions_unchecked(variant, cursor, regions, channels.huff_values[ch])
                              : decode_regions<Bounds::kChecked>(cursor, regions, channels.huff_values[ch]);
    reader->cursor = cursor;
    channels.nonzero_count[ch] = count;
    return count;
}

}  // namespace zau
