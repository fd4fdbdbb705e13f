// Layer III Huffman decoding: the big-value regions of pairs and the count1 region of
// quadruples, read through the bit reader's cursor.
#include "layer3/huffman.h"

#include "decoder/frame_header.h"
#include "layer3/band_tables.h"
#include "layer3/huffman_codes.h"
#include "layer3/huffman_tables.h"

namespace zau {

namespace {

// An escaped value: 15 plus linbits bits, then its sign.
int32_t read_escaped(BitCursor& cursor, int32_t linbits) {
    cursor.fill();
    const uint32_t bits = cursor.take(linbits + 1);
    const int32_t value = 15 + static_cast<int32_t>(bits >> 1);
    return bits & 1 ? -value : value;
}

// Decodes count values (count is even: every region boundary is) as pairs with table_select.
void decode_big_values(BitCursor& cursor, int32_t table_select, int16_t* dest, int32_t count) {
    if (count <= 0) return;
    if (table_select == 0) {
        for (int32_t i = 0; i < count; ++i) dest[i] = 0;
        return;
    }
    const uint16_t* table = big_value_tables[table_select];
    const int32_t w0 = table[0];
    const uint16_t* first = table + 2;
    const int32_t linbits = huffman_linbits[table_select];
    for (int32_t i = 0; i + 1 < count; i += 2) {
        cursor.fill();
        uint32_t entry = first[cursor.peek(w0)];
        if ((entry & 15) == 0) {
            cursor.consume(w0);
            const uint16_t* sub = first + (1 << w0) + 2 * (entry >> 4);
            entry = sub[2 + cursor.peek(sub[0])];
        }
        cursor.consume(static_cast<int32_t>(entry & 15));
        if (entry == kHuffmanNoCode) continue;
        int32_t x = static_cast<int16_t>(entry) >> 10;
        int32_t y = static_cast<int16_t>(entry << 6) >> 10;
        if (x == kHuffmanEscape) {
            x = read_escaped(cursor, linbits);
            if (y == kHuffmanEscape) {
                y = read_escaped(cursor, linbits);
            } else if (y != 0 && cursor.take(1)) {
                y = -y;
            }
        } else if (y == kHuffmanEscape) {
            y = read_escaped(cursor, linbits);
        }
        dest[i] = static_cast<int16_t>(x);
        dest[i + 1] = static_cast<int16_t>(y);
    }
}

// Decodes quadruples from index start while remaining_bits of the granule/channel are left,
// then puts the cursor exactly at its end; returns the end position for nonzero_count.
int32_t decode_count1(BitCursor& cursor, int32_t table_select, int16_t* values, int32_t start, int32_t remaining_bits) {
    const uint16_t* table = count1_tables[table_select & 1];
    const int32_t w0 = table[0];
    const uint16_t* first = table + 2;
    int32_t i = start;
    int32_t r = remaining_bits;
    while (i < kGranuleLines && r > 0) {
        cursor.fill();
        const uint32_t entry = first[cursor.peek(w0)];
        const int32_t length = static_cast<int32_t>(entry & 15);
        cursor.consume(length);
        r -= length;
        if (entry == kHuffmanNoCode) break;
        const int16_t quad[4] = {static_cast<int16_t>(static_cast<int16_t>(entry) >> 10),
                                 static_cast<int16_t>(static_cast<int16_t>(entry << 6) >> 14),
                                 static_cast<int16_t>(static_cast<int16_t>(entry << 8) >> 14),
                                 static_cast<int16_t>(static_cast<int16_t>(entry << 10) >> 14)};
        // A region that starts two values below the end keeps only the quadruple's first two.
        const int32_t fit = kGranuleLines - i < 4 ? kGranuleLines - i : 4;
        for (int32_t k = 0; k < fit; ++k) values[i + k] = quad[k];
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

}  // namespace

int32_t huffman_decode(BitReader* reader, const FrameHeader& header, int32_t nch, Layer3Channels& channels, int32_t gr,
                       int32_t ch) {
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

    // The reader's cursor, copied to a local so that it stays in registers through the loops.
    BitCursor cursor = reader->cursor;
    int16_t* values = channels.huff_values[ch];
    decode_big_values(cursor, si.table_select[gr][ch][0], values, region1);
    decode_big_values(cursor, si.table_select[gr][ch][1], values + region1, region2 - region1);
    decode_big_values(cursor, si.table_select[gr][ch][2], values + region2, big_count - region2);

    // The granule/channel's bits end part2_3_length after those of the ones before it in the
    // main data (granule 0 channels 0..nch-1, then granule 1).
    int32_t end = 0;
    for (int32_t g = 0; g <= gr; ++g) {
        for (int32_t c = 0; c < nch && (g < gr || c <= ch); ++c) end += si.part2_3_length[g][c];
    }
    const int32_t count = decode_count1(cursor, si.count1table_select[gr][ch], values, big_count, end - cursor.position());
    reader->cursor = cursor;
    channels.nonzero_count[ch] = count;
    return count;
}

}  // namespace zau
