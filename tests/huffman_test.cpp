// The Layer III Huffman tables: the code tables are complete prefix codes, the built decoding
// tables have their known sizes and contents, and decoding handles regions, escapes and the
// end of a granule/channel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/audio_stream.h"
#include "input/bit_reader.h"
#include "layer3/huffman.h"
#include "layer3/huffman_codes.h"
#include "layer3/huffman_tables.h"

using namespace zau;

namespace {

class HuffmanTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_huffman_tables(); }
};

// Size in words of a built table, found by walking its first level and sub-tables (an entry
// of length 0 points to a sub-table; the first one has offset 0).
int32_t table_words(const uint16_t* table) {
    const int32_t w0 = table[0];
    int32_t words = 2 + (1 << w0);
    for (int32_t i = 0; i < (1 << w0); ++i) {
        const uint16_t entry = table[2 + i];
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
    const Size sizes[] = {{1, 34, 5},    {2, 258, 8},   {3, 258, 8},   {5, 1026, 10}, {6, 514, 9},
                          {7, 1106, 10}, {8, 1102, 10}, {9, 1050, 10}, {10, 1252, 10}, {11, 1186, 10},
                          {12, 1110, 10}, {13, 4212, 10}, {15, 2158, 10}, {16, 2588, 10}, {24, 2096, 10}};
    for (const Size& size : sizes) {
        const uint16_t* table = big_value_tables[size.table_select];
        EXPECT_EQ(table[0], size.first_width) << "table " << size.table_select;
        EXPECT_EQ(table_words(table), size.words) << "table " << size.table_select;
    }
    EXPECT_EQ(table_words(count1_tables[0]), 1026);
    EXPECT_EQ(table_words(count1_tables[1]), 258);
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
    std::vector<uint16_t> expected = {5, 0, 0x0415, 0x07F5, 0xFC15, 0xFFF5, 0x0014, 0x0014, 0x03F4, 0x03F4};
    for (int i = 8; i < 12; ++i) expected.push_back(0x0403);
    for (int i = 12; i < 16; ++i) expected.push_back(0xFC03);
    for (int i = 16; i < 32; ++i) expected.push_back(0x0001);
    ASSERT_EQ(expected.size(), 34u);
    const std::vector<uint16_t> built(big_value_tables[1], big_value_tables[1] + 34);
    EXPECT_EQ(built, expected);
}

TEST_F(HuffmanTables, NoPlaceWithoutACodeSurvives) {
    for (int32_t i = 0; i < huffman_storage_used; ++i) EXPECT_NE(huffman_storage[i], kHuffmanNoCode) << "word " << i;
}

}  // namespace
