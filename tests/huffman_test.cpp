// The Layer III Huffman tables: the code tables are complete prefix codes, the built decoding
// tables have their known sizes and contents, and decoding handles regions, escapes and the
// end of a granule/channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "input/bit_reader.h"
#include "layer3/huffman.h"
#include "layer3/huffman_codes.h"
#include "layer3/huffman_tables.h"
#include "layer3_fixture.h"

using namespace zau;

namespace {

class HuffmanTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_huffman_tables(); }
};

// Size in words of a built table, found by walking its first level and sub-tables (an entry
// of length 0 points to a sub-table; the first one has offset 0).
int32_t table_words(const uint16_t* table) {
    // Word 0 holds the index width of the first level, whose 2^w0 entries follow two header words.
    // Table 1 has w0 = 5 and no sub-tables: 2 + 32 = 34 words.
    const int32_t w0 = table[0];
    int32_t words = 2 + (1 << w0);
    for (int32_t i = 0; i < (1 << w0); ++i) {
        const uint16_t entry = table[2 + i];
        // The low four bits are a length, and 0 marks a link. The upper bits then give the
        // sub-table's offset from the end of the first level in units of two words, so 0x0030
        // would lead 6 words on. The word found there is the sub-table's own index width. The sum
        // is right as long as no two entries link to the same sub-table.
        if ((entry & 15) == 0) words += 2 + (1 << table[2 + (1 << w0) + 2 * (entry >> 4)]);
    }
    return words;
}

TEST_F(HuffmanTables, CodeTablesAreCompletePrefixCodes) {
    std::vector<std::pair<std::string, const HuffCodeTable*>> tables;
    for (int32_t i = 1; i < 32; ++i) {
        if (huffman_code_source(i)) tables.emplace_back("table " + std::to_string(i), huffman_code_source(i));
    }
    tables.emplace_back("count1 A", &count1_code_tables[0]);
    tables.emplace_back("count1 B", &count1_code_tables[1]);
    for (const auto& [name, table] : tables) {
        const int32_t count = table->dimension ? table->dimension * table->dimension : 16;
        double kraft = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t length = table->lengths[i];
            ASSERT_LT(table->codes[i], 1u << length) << name << " entry " << i;
            // A complete prefix code has lengths whose 2^-length add up to 1; for table 1 these
            // are 1, 2, 3 and 3, giving 1/2 + 1/4 + 1/8 + 1/8. A smaller sum would leave bit
            // patterns without a code.
            kraft += 1.0 / (1u << length);
            for (int32_t j = 0; j < count; ++j) {
                const int32_t other = table->lengths[j];
                if (j == i || other < length) continue;
                EXPECT_NE(table->codes[j] >> (other - length), table->codes[i]) << name << ": " << i << " prefixes " << j;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << name;
    }
}

TEST_F(HuffmanTables, BuiltTablesHaveTheirSizes) {
    struct Size {
        int32_t table_select;
        int32_t words;
        int32_t first_width;
    };
    // Without sub-tables a size is 2 + 2^width, as for table 6: 2 + 512 = 514. The rest is
    // sub-tables: table 7 has 1106 - 1026 = 80 words of them.
    const Size sizes[] = {{1, 34, 5},     {2, 258, 8},    {3, 258, 8},    {5, 1026, 10},  {6, 514, 9},
                          {7, 1106, 10},  {8, 1102, 10},  {9, 1050, 10},  {10, 1252, 10}, {11, 1186, 10},
                          {12, 1110, 10}, {13, 4212, 10}, {15, 2158, 10}, {16, 2588, 10}, {24, 2096, 10}};
    for (const Size& size : sizes) {
        const uint16_t* table = big_value_tables[size.table_select];
        EXPECT_EQ(table[0], size.first_width) << "table " << size.table_select;
        EXPECT_EQ(table_words(table), size.words) << "table " << size.table_select;
    }
    EXPECT_EQ(table_words(count1_tables[0]), 1026);
    EXPECT_EQ(table_words(count1_tables[1]), 258);
    // Four words for table 0, 19950 for the fifteen tables above and 1026 + 258 for count1 make
    // 21238, so nothing lies between the tables and shared ones are stored once.
    EXPECT_EQ(huffman_storage_used, 21238);
}

TEST_F(HuffmanTables, TablesAreLaidOutInOrderAndShared) {
    EXPECT_EQ(big_value_tables[0], huffman_storage);
    EXPECT_EQ(big_value_tables[1], huffman_storage + 4);
    EXPECT_EQ(big_value_tables[4], big_value_tables[3]);
    EXPECT_EQ(big_value_tables[14], big_value_tables[13]);
    for (int32_t i = 17; i < 24; ++i) EXPECT_EQ(big_value_tables[i], big_value_tables[16]) << i;
    for (int32_t i = 25; i < 32; ++i) EXPECT_EQ(big_value_tables[i], big_value_tables[24]) << i;
    EXPECT_EQ(big_value_tables[24], big_value_tables[16] + 2588);
    EXPECT_EQ(count1_tables[0], big_value_tables[24] + 2096);
    EXPECT_EQ(count1_tables[1], count1_tables[0] + 1026);
}

TEST_F(HuffmanTables, TableOneHasItsThirtyFourWords) {
    // An entry packs x in the top six bits, y in the next six and the bits used in the low four,
    // signs included. 0x0415 is x = 1, y = 1 and 5 bits, three of code and two signs; 0x07F5 is
    // the same code with y = -1, which is 111111 in six bits.
    std::vector<uint16_t> expected = {5, 0, 0x0415, 0x07F5, 0xFC15, 0xFFF5, 0x0014, 0x0014, 0x03F4, 0x03F4};
    // A code shorter than the index width fills each index that begins with it: 3 bits used leave
    // 2 of 5 free, hence four equal words, and the single bit of the pair (0, 0) fills sixteen.
    for (int i = 8; i < 12; ++i) expected.push_back(0x0403);
    for (int i = 12; i < 16; ++i) expected.push_back(0xFC03);
    for (int i = 16; i < 32; ++i) expected.push_back(0x0001);
    ASSERT_EQ(expected.size(), 34u);
    const std::vector<uint16_t> built(big_value_tables[1], big_value_tables[1] + 34);
    EXPECT_EQ(built, expected);
}

TEST_F(HuffmanTables, NoPlaceWithoutACodeSurvives) {
    // Complete codes fill each index, so a marker left in place would be an index that some bit
    // pattern could reach without finding an entry.
    for (int32_t i = 0; i < huffman_storage_used; ++i) EXPECT_NE(huffman_storage[i], kHuffmanNoCode) << "word " << i;
}

}  // namespace

namespace {

using zau_test::BitWriter;

class HuffmanDecode : public zau_test::Layer3Fixture {
protected:
    void SetUp() override {
        Layer3Fixture::SetUp();
        build_huffman_tables();
        stream->header.sampling_frequency = 0;  // 44.1 kHz
    }

    // Long block of granule 0, channel 0, every region with table_select.
    void long_block(int32_t big_values, int32_t table_select, int32_t count1_table = 0) {
        SideInfo& si = stream->side_info;
        si.big_values[0][0] = big_values;
        for (int32_t region = 0; region < 3; ++region) si.table_select[0][0][region] = table_select;
        // The two counts ask for 16 + 8 = 24 bands, more than the band table has, so regions 0 and
        // 1 take in all the big values.
        si.region0_count[0][0] = 15;
        si.region1_count[0][0] = 7;
        si.count1table_select[0][0] = count1_table;
    }

    // The length is given apart from the bits, so a test can put the granule's end before, at or
    // after the end of the data. Loading restarts the reader, so a test of consecutive granules
    // calls huffman_decode itself.
    int32_t decode(const BitWriter& bits, int32_t part2_3_length) {
        load_bits(bits, stream->bit_reader);
        stream->side_info.part2_3_length[0][0] = part2_3_length;
        return huffman_decode(stream->bit_reader, stream->header, stream->nch, *stream, 0, 0);
    }

    const int16_t* values() const { return stream->huff_values[0]; }
};

TEST_F(HuffmanDecode, EveryPairOfEveryTableRoundTrips) {
    for (int32_t table_select = 1; table_select < 32; ++table_select) {
        const HuffCodeTable* source = &zau_test::codes_for(table_select);
        const int32_t linbits = huffman_linbits[table_select];
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t x = 0; x < source->dimension; ++x) {
            for (int32_t y = 0; y < source->dimension; ++y) {
                // Escaped values run through the whole linbits range; signs alternate.
                const int32_t n = static_cast<int32_t>(pairs.size());
                // In table 24, with 4 linbits, pair 241 is (15, 1): ex = 15 + 8917 % 16 = 20,
                // written as -20 because 241 is odd.
                const int32_t ex = linbits && x == 15 ? 15 + (n * 37) % (1 << linbits) : x;
                const int32_t ey = linbits && y == 15 ? 15 + ((1 << linbits) - 1 - (n * 11) % (1 << linbits)) : y;
                pairs.emplace_back(n % 2 ? -ex : ex, n % 3 ? ey : -ey);
            }
        }
        for (size_t first = 0; first < pairs.size(); first += 64) {
            const size_t count = std::min<size_t>(64, pairs.size() - first);
            BitWriter bits;
            for (size_t i = first; i < first + count; ++i) bits.pair(table_select, pairs[i].first, pairs[i].second);
            long_block(static_cast<int32_t>(count), table_select);
            decode(bits, bits.size());
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(values()[2 * i], pairs[first + i].first) << "table " << table_select << " pair " << first + i;
                ASSERT_EQ(values()[2 * i + 1], pairs[first + i].second) << "table " << table_select << " pair " << first + i;
            }
            EXPECT_EQ(consumed(), bits.size()) << "table " << table_select;
        }
    }
}

TEST_F(HuffmanDecode, EscapeOfTable24TakesLinbitsAndSign) {
    const HuffCodeTable& table = *huffman_code_source(24);
    BitWriter bits;
    // Entry 15 * 16 is the pair (15, 0). The linbits 1010 add 10 to 15, and the sign bit 1 turns
    // 25 into -25. The zero takes no sign bit.
    bits.put(table.codes[15 * 16], table.lengths[15 * 16]).put(0b1010, 4).put(1, 1);
    long_block(1, 24);
    decode(bits, bits.size());
    EXPECT_EQ(values()[0], -25);
    EXPECT_EQ(values()[1], 0);
    EXPECT_EQ(consumed(), bits.size());
}

TEST_F(HuffmanDecode, RegionsFollowTheBandBoundaries) {
    SideInfo& si = stream->side_info;
    // 44.1 kHz: region 1 starts at band 1 (line 4), region 2 at band 3 (line 12).
    si.region0_count[0][0] = 0;
    // Both counts are stored less one: region 0 has one band and region 1 two, so region 2 begins
    // at band 1 + 2 = 3.
    si.region1_count[0][0] = 1;
    si.big_values[0][0] = 10;
    si.table_select[0][0][0] = 1;
    si.table_select[0][0][1] = 7;
    si.table_select[0][0][2] = 13;
    BitWriter bits;
    const int32_t expected[20] = {1, -1, 0, 1, 5, -4, 3, 2, -1, 0, 5, 5, 14, -13, 9, 0, -2, 15, 11, 1};
    for (int32_t i = 0; i < 20; i += 2) bits.pair(i < 4 ? 1 : i < 12 ? 7 : 13, expected[i], expected[i + 1]);
    EXPECT_EQ(decode(bits, bits.size()), 20);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(values()[i], expected[i]) << i;
    EXPECT_EQ(consumed(), bits.size());
}

TEST_F(HuffmanDecode, WindowSwitchingRegionsStartAt36Or54) {
    struct Case {
        int32_t id, block_type, region1;
    };
    // Window switching puts a fixed boundary in place of the region counts: 36, or 54 for id 0
    // with block type 3. There is no third region, so two table numbers suffice. Thirty pairs are
    // 60 values, which crosses either boundary.
    for (const Case c : {Case{1, 1, 36}, Case{1, 2, 36}, Case{0, 2, 36}, Case{0, 3, 54}}) {
        SCOPED_TRACE(c.region1);
        stream->header.id = static_cast<uint8_t>(c.id);
        stream->header.version_id = c.id ? 3 : 2;
        SideInfo& si = stream->side_info;
        si.window_switching_flag[0][0] = 1;
        si.block_type[0][0] = c.block_type;
        si.big_values[0][0] = 30;
        si.table_select[0][0][0] = 5;
        si.table_select[0][0][1] = 9;
        BitWriter bits;
        for (int32_t i = 0; i < 60; i += 2) bits.pair(i < c.region1 ? 5 : 9, (i / 2) % 4, 3 - (i / 2) % 4);
        decode(bits, bits.size());
        for (int32_t i = 0; i < 60; i += 2) ASSERT_EQ(values()[i], (i / 2) % 4) << i;
        EXPECT_EQ(consumed(), bits.size());
    }
}

TEST_F(HuffmanDecode, RegionCountsPastTheTableEndRegion2AtBigValues) {
    // With the region counts of long_block the 200 pairs belong to regions 0 and 1 and region 2 is
    // empty. Its table 0 would turn a pair wrongly given to it into zeros.
    long_block(200, 15);
    stream->side_info.table_select[0][0][2] = 0;  // would read no bits if it applied
    BitWriter bits;
    for (int32_t i = 0; i < 200; ++i) bits.pair(15, i % 16, 15 - i % 16);
    EXPECT_EQ(decode(bits, bits.size()), 400);
    for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(values()[2 * i + 1], 15 - i % 16) << i;
    EXPECT_EQ(consumed(), bits.size());
}

TEST_F(HuffmanDecode, TableZeroRegionReadsNoBits) {
    SideInfo& si = stream->side_info;
    si.big_values[0][0] = 4;
    si.region0_count[0][0] = 0;  // region 1 from line 4
    si.region1_count[0][0] = 7;
    si.table_select[0][0][0] = 0;
    si.table_select[0][0][1] = 2;
    BitWriter bits;
    bits.pair(2, 1, -2).pair(2, 2, 2);
    EXPECT_EQ(decode(bits, bits.size()), 8);
    const int16_t expected[8] = {0, 0, 0, 0, 1, -2, 2, 2};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(values()[i], expected[i]) << i;
}

TEST_F(HuffmanDecode, NoBigValuesStartsCount1AtZero) {
    long_block(0, 1, 1);
    BitWriter bits;
    bits.quad(1, 1, 0, -1, 0).quad(1, 0, 0, 0, 1);
    EXPECT_EQ(decode(bits, bits.size()), 8);
    const int16_t expected[8] = {1, 0, -1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(values()[i], expected[i]) << i;
    EXPECT_EQ(consumed(), bits.size());
}

TEST_F(HuffmanDecode, Count1ReachingTheEndSkipsTheBitsLeft) {
    long_block(0, 0, 1);
    BitWriter bits;
    // With the quadruple after them these make 144 * 4 = 576 values, so the granule is full before
    // its bits are used up. The 12 bits left must be passed over, not decoded.
    for (int32_t q = 0; q < 143; ++q) bits.quad(1, 0, 0, 0, 0);
    bits.quad(1, 0, 0, 0, -1);
    const int32_t data = bits.size();
    bits.put(0x5A5, 12);
    EXPECT_EQ(decode(bits, data + 12), 576);
    EXPECT_EQ(values()[575], -1);
    EXPECT_EQ(consumed(), data + 12);
}

TEST_F(HuffmanDecode, QuadrupleEndingPastTheGranuleIsDropped) {
    long_block(0, 0, 0);
    BitWriter bits;
    bits.quad(0, 1, 1, 0, 0);
    const int32_t first = bits.size();
    bits.quad(0, -1, 1, 1, 1);
    // The granule ends 3 bits into the second quadruple, so that one does not count. The result 2
    // comes from the first, whose last non-zero value is at index 1.
    EXPECT_EQ(decode(bits, first + 3), 2);
    EXPECT_EQ(values()[0], 1);
    EXPECT_EQ(values()[1], 1);
    for (int32_t i = 4; i < 8; ++i) EXPECT_EQ(values()[i], 0) << i;
    EXPECT_EQ(consumed(), first + 3) << "the reader steps back to the granule's end";
}

TEST_F(HuffmanDecode, OverrunWithoutQuadruplesDropsTheLastBigValuesAndStopsAtZero) {
    long_block(1, 1);
    BitWriter bits;
    bits.pair(1, 1, -1);
    // In table 1 the pair (1, -1) takes 5 bits, three of code and two signs, but the granule has
    // 2. With no quadruple to drop, the pair itself is set to zero and the result stops at 0.
    EXPECT_EQ(decode(bits, 2), 0);
    EXPECT_EQ(values()[0], 0);
    EXPECT_EQ(values()[1], 0);
    EXPECT_EQ(consumed(), 2);
}

TEST_F(HuffmanDecode, AllZeroGranuleHasNoNonzeroValues) {
    long_block(0, 0);
    EXPECT_EQ(decode(BitWriter(), 0), 0);
    EXPECT_EQ(stream->nonzero_count[0], 0);
    EXPECT_EQ(consumed(), 0);
}

TEST_F(HuffmanDecode, BigValuesAbove288StayInsideTheGranule) {
    // The next channel's values lie directly behind this one's, so the marker 77 reveals a write
    // past index 575.
    for (int16_t& v : stream->huff_values[1]) v = 77;
    long_block(511, 24);
    BitWriter bits;
    for (int32_t i = 0; i < 300; ++i) bits.pair(24, 1, 1);
    EXPECT_EQ(decode(bits, 4095), 576);
    for (int32_t i = 0; i < 576; ++i) ASSERT_EQ(values()[i], 1) << i;
    for (int16_t v : stream->huff_values[1]) ASSERT_EQ(v, 77);
    EXPECT_EQ(consumed(), 4095);
}

TEST_F(HuffmanDecode, Count1FromValue574KeepsTwoValues) {
    for (int16_t& v : stream->huff_values[1]) v = 77;
    // Table 0 makes 574 zeros of the 287 pairs without reading, so the quadruple starts at index
    // 574 and has room for two of its four values.
    long_block(287, 0, 1);
    BitWriter bits;
    bits.quad(1, 1, -1, 1, 1);
    EXPECT_EQ(decode(bits, bits.size()), 576);
    EXPECT_EQ(values()[574], 1);
    EXPECT_EQ(values()[575], -1);
    EXPECT_EQ(stream->huff_values[1][0], 77) << "the next channel's values are untouched";
}

// Count1 regions from every start near the granule's end, with data for every number of
// quadruples up to the end, in both tables: each quadruple lands where it belongs, the values
// after the data are zeros, and nothing past the granule is written.
TEST_F(HuffmanDecode, Count1EndsWhereItsDataDoes) {
    static constexpr int16_t kQuad[4][4] = {{1, 0, -1, 1}, {0, -1, 1, 0}, {-1, 1, 0, 0}, {1, 1, -1, -1}};
    for (int32_t count1_table = 0; count1_table < 2; ++count1_table) {
        for (int32_t start = 520; start < 576; start += 2) {
            // Rounded up so that the last quadruple may hang over the end: from start 570, (6 + 3)
            // / 4 = 2 quadruples, the second keeping two values.
            const int32_t most = (576 - start + 3) / 4;
            for (int32_t quads = 1; quads <= most; ++quads) {
                for (int16_t& v : stream->huff_values[1]) v = 77;
                // start / 2 pairs of table 0 give zeros without using bits, which moves the count1
                // region to start.
                long_block(start / 2, 0, count1_table);
                BitWriter bits;
                for (int32_t q = 0; q < quads; ++q) {
                    const int16_t* quad = kQuad[q % 4];
                    bits.quad(count1_table, quad[0], quad[1], quad[2], quad[3]);
                }
                std::vector<int16_t> expected(576, 0);
                for (int32_t i = start; i < start + 4 * quads && i < 576; ++i) expected[i] = kQuad[(i - start) / 4 % 4][(i - start) % 4];
                // Two quadruples from start 520 reach index 527, but the second is 0, -1, 1, 0, so
                // the last non-zero value is at 526 and the result is 527.
                int32_t end = 576;
                while (end > 0 && expected[end - 1] == 0) --end;
                const std::string where = "table " + std::to_string(count1_table) + " start " + std::to_string(start) +
                                          " quadruples " + std::to_string(quads);
                ASSERT_EQ(decode(bits, bits.size()), end) << where;
                for (int32_t i = 0; i < 576; ++i) ASSERT_EQ(values()[i], expected[i]) << where << " value " << i;
                ASSERT_EQ(consumed(), bits.size()) << where;
                ASSERT_EQ(stream->huff_values[1][0], 77) << where;
            }
        }
    }
}

TEST_F(HuffmanDecode, LaterGranuleStartsAfterTheEarlierOnesBits) {
    long_block(2, 1);
    SideInfo& si = stream->side_info;
    si.big_values[1][0] = 1;
    si.table_select[1][0][0] = si.table_select[1][0][1] = si.table_select[1][0][2] = 2;
    si.region0_count[1][0] = 15;
    si.region1_count[1][0] = 7;
    BitWriter bits;
    bits.pair(1, 1, 0).pair(1, 0, 1);
    const int32_t granule0 = bits.size() + 5;  // with bits the decoder must pass over
    bits.put(0x1F, 5).pair(2, 2, -1);
    // Loaded once for both granules, because the second must continue where the first left the
    // reader.
    load_bits(bits, stream->bit_reader);
    si.part2_3_length[0][0] = granule0;
    si.part2_3_length[1][0] = bits.size() - granule0;
    EXPECT_EQ(huffman_decode(stream->bit_reader, stream->header, stream->nch, *stream, 0, 0), 4);
    EXPECT_EQ(consumed(), granule0);
    EXPECT_EQ(huffman_decode(stream->bit_reader, stream->header, stream->nch, *stream, 1, 0), 2);
    EXPECT_EQ(values()[0], 2);
    EXPECT_EQ(values()[1], -1);
    EXPECT_EQ(consumed(), bits.size());
}

TEST_F(HuffmanDecode, ReadsNearTheBufferEndStayInside) {
    BitReader* reader = stream->bit_reader;
    for (int32_t i = 0; i < kBitReaderWords; ++i) reader->word_buffer[i] = 0xFFFFFFFFu;
    // Leaves 4 bits before the end of the buffer while the granule claims 4095, so decoding
    // crosses that end at once.
    reader->cursor.seek(reader->word_buffer, kBitReaderBits - 4);
    long_block(288, 31);
    stream->side_info.part2_3_length[0][0] = 4095;
    huffman_decode(stream->bit_reader, stream->header, stream->nch, *stream, 0, 0);
    EXPECT_EQ(consumed(), 4095) << "the end of the granule/channel is where the reader stops";
}

// Random main data read with every table in every region and both count1 tables, with granules
// that end early, late and in between: each variant that runs here gives the baseline's values,
// nonzero count and end position.
TEST_F(HuffmanDecode, VariantsDecodeAlike) {
    if (!huffman_variant_runs(HuffmanVariant::kBmi2)) GTEST_SKIP() << "BMI2 does not run here";
    std::mt19937 random(2024);
    BitWriter bits;
    for (int32_t i = 0; i < 2400; ++i) bits.put(static_cast<uint32_t>(random()) & 0xFFFFu, 16);
    SideInfo& si = stream->side_info;
    for (int32_t table_select = 0; table_select < 32; ++table_select) {
        // From no pairs through 288, which fill the granule, to 400, which must be cut to it.
        for (const int32_t big_values : {0, 1, 37, 144, 288, 400}) {
            for (int32_t count1_table = 0; count1_table < 2; ++count1_table) {
                long_block(big_values, table_select, count1_table);
                si.region0_count[0][0] = (table_select + big_values) % 16;
                si.region1_count[0][0] = table_select % 8;
                // The offsets give each region a different table number, for table_select 31 the
                // numbers 31, 10 and 22, so that changes of table are compared too.
                si.table_select[0][0][1] = (table_select + 11) % 32;
                si.table_select[0][0][2] = (table_select + 23) % 32;
                const int32_t part2_3_length = static_cast<int32_t>(random() % 4096);
                std::vector<int16_t> decoded[2];
                int32_t counts[2];
                int32_t ends[2];
                for (const HuffmanVariant variant : {HuffmanVariant::kBaseline, HuffmanVariant::kBmi2}) {
                    // The enumerator doubles as the array index, which needs kBaseline and kBmi2
                    // to be 0 and 1.
                    const auto v = static_cast<size_t>(variant);
                    load_bits(bits, stream->bit_reader);
                    si.part2_3_length[0][0] = part2_3_length;
                    // Otherwise values left by one variant would hide a place that the next fails
                    // to write.
                    for (int16_t& value : stream->huff_values[0]) value = 0x5555;
                    counts[v] = huffman_decode_variant(variant, stream->bit_reader, stream->header, stream->nch, *stream, 0, 0);
                    decoded[v].assign(values(), values() + kGranuleLines);
                    ends[v] = consumed();
                }
                const std::string where = "table " + std::to_string(table_select) + " big_values " + std::to_string(big_values) +
                                          " count1 " + std::to_string(count1_table);
                ASSERT_EQ(decoded[1], decoded[0]) << where;
                ASSERT_EQ(counts[1], counts[0]) << where;
                ASSERT_EQ(ends[1], ends[0]) << where;
            }
        }
    }
}

}  // namespace
