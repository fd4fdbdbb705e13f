// The input window and the bit reader on their own: sync search, header scan, refills with
// history, seeks into the history and past the chunk, and bit reads across words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "input/bit_reader.h"
#include "input/escape.h"
#include "input/input_window.h"
#include "support/fake_source.h"

using namespace zau;
using zau_test::FakeSource;

namespace {

// Each test calls open first, which fills both members; the window is null until then. TearDown
// runs before the members are destroyed, so the window is freed while the source it reads from
// still exists.
class Window : public ::testing::Test {
protected:
    void open(std::vector<uint8_t> data, int32_t chunk) {
        source = std::make_unique<FakeSource>(std::move(data), chunk);
        window = window_create();
        ASSERT_NE(window, nullptr);
        window->source = source->audio();
    }
    void TearDown() override { window_free(window); }

    std::unique_ptr<FakeSource> source;
    InputWindow* window = nullptr;
};

// The pair FF FF already passes as sync, so the search ends at the first FF and not at the real
// header. The header scan that follows must still find FF FB 90 64, which starts one byte later.
TEST_F(Window, SyncStopsOnTheStuffingByteBeforeTheHeader) {
    open({0x00, 0xFF, 0xFF, 0xFB, 0x90, 0x64}, 32768);
    EXPECT_EQ(window_sync(window), 2);
    EXPECT_EQ(window_next_header(window), 0xFFFB9064u);
}

// The second scan starts beyond the four bytes of the rejected candidate. Had it moved on by one
// byte only, it would have returned 0xFFFB9012 from the overlapping bytes.
TEST_F(Window, HeaderScanTakesAStuffingPairAsSync) {
    open({0xFF, 0xFF, 0xFB, 0x90, 0x12, 0xFF, 0xE3, 0x01, 0x02}, 32768);
    EXPECT_EQ(window_next_header(window), 0xFFFFFB90u);
    EXPECT_EQ(window_next_header(window), 0xFFE30102u) << "the scan resumes after the rejected candidate";
}

// Chunks of two bytes split the input into 11 FF, FB 90 and 64, so both the sync pair and the
// header's last byte cross a refill.
TEST_F(Window, HeaderStraddlingChunksIsReadWhole) {
    open({0x11, 0xFF, 0xFB, 0x90, 0x64}, 2);
    EXPECT_EQ(window_next_header(window), 0xFFFB9064u);
}

TEST_F(Window, RefillKeepsTheLastBytesAsHistory) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    open(data, 3000);
    EXPECT_EQ(window_refill(window), 3000);
    history_push(window->history, 100, 36);
    history_push(window->history, 2900, 38);
    EXPECT_EQ(window_refill(window), 2000);
    // Positions are relative to the current chunk, so a refill moves them back by the length of
    // the old one: 2900 - 3000 = -100. Slot 0 holds the latest push. The older entry would be at
    // 100 - 3000 = -2900, beyond the bytes kept, and is cleared.
    EXPECT_EQ(window->history->header_pos[0], -100);
    EXPECT_EQ(window->history->data_offset[0], 38);
    EXPECT_EQ(window->history->header_pos[1], 0) << "fell out of the history";
    EXPECT_EQ(window->history->data_offset[1], 0);
    // A negative seek from the start of the second chunk reaches the kept tail of the first,
    // stream bytes 2995 to 2999.
    window_seek(window, -5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window->read_pos[i], data[2995 + i]);
}

TEST_F(Window, SeekToTheChunkEndRefillsAndLandsOnTheNewChunk) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    open(data, 100);
    window_refill(window);
    EXPECT_EQ(window_seek(window, 100), 0);
    EXPECT_EQ(*window->read_pos, 100);
    // The result is the offset within the chunk landed on: from stream byte 100, 150 further is
    // byte 250, which is 50 into the third chunk.
    EXPECT_EQ(window_seek(window, 150), 50) << "short reads are followed across chunks";
    EXPECT_EQ(*window->read_pos, 250);
}

TEST_F(Window, EmptySourceEscapesAndLeavesTheWindowEmpty) {
    open({}, 32768);
    // At the end of the data the refill does not return a count; it escapes to run_armed, which
    // hands back the error code.
    EXPECT_EQ(run_armed(window, [this] { return window_refill(window); }), ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(window->read_pos, window->data_start);
    EXPECT_EQ(window->data_end, window->data_start);
}

TEST_F(Window, CopyFollowsShortReadsAndStopsExactlyAtTheEnd) {
    std::vector<uint8_t> data(49);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    open(data, 7);
    window_refill(window);
    uint8_t copy[49] = {};
    window_copy(window, copy, 49);  // would escape if it refilled at the end of the data
    for (int i = 0; i < 49; ++i) ASSERT_EQ(copy[i], i + 1);
    // One read comes from the refill above and six from the copy, 7 x 7 = 49 bytes.
    EXPECT_EQ(source->reads, 7);
    EXPECT_EQ(window->read_pos, window->data_end);
}

class Bits : public ::testing::Test {
protected:
    void SetUp() override {
        reader = bit_reader_create();
        ASSERT_NE(reader, nullptr);
        reader->word_buffer[0] = 0x12345678u;
        reader->word_buffer[1] = 0x9ABCDEF0u;
        bits_rewind(reader);
    }
    void TearDown() override { bit_reader_release(reader); }
    BitReader* reader = nullptr;
};

TEST_F(Bits, WholeWordAndExactRemainder) {
    EXPECT_EQ(bits_get(reader, 32), 0x12345678u);
    EXPECT_EQ(bits_consumed(reader), 32);
    EXPECT_EQ(bits_get(reader, 4), 0x9u);
    EXPECT_EQ(bits_get(reader, 28), 0xABCDEF0u);
    EXPECT_EQ(bits_consumed(reader), 64);
}

TEST_F(Bits, ReadAcrossWords) {
    EXPECT_EQ(bits_get(reader, 28), 0x1234567u);
    EXPECT_EQ(bits_consumed(reader), 28);
    // Joins the last four bits of the first word (8) with the top four of the second (9).
    EXPECT_EQ(bits_get(reader, 8), 0x89u);
    EXPECT_EQ(bits_consumed(reader), 36);
    EXPECT_EQ(bits_get(reader, 0), 0u);
    EXPECT_EQ(bits_consumed(reader), 36);
}

TEST_F(Bits, ReadsPastTheBufferGiveZeros) {
    reader->word_buffer[kBitReaderWords - 1] = 0xCAFEF00Du;
    // Forty bits before the end leaves the low byte of the last word but one, still zero, and then
    // the whole last word.
    reader->cursor.seek(reader->word_buffer, kBitReaderBits - 40);
    EXPECT_EQ(bits_get(reader, 8), 0u);
    EXPECT_EQ(bits_get(reader, 32), 0xCAFEF00Du);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bits_get(reader, 32), 0u);
}

TEST(Payload, ConvertsWholeWordsToBigEndian) {
    BitReader* reader = bit_reader_create();
    const uint8_t bytes[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    std::memcpy(reader->word_buffer, bytes, sizeof bytes);
    words_to_big_endian(reader, 5);
    EXPECT_EQ(reader->word_buffer[0], 0x01020304u);
    // Five bytes round up to two words. Only the top byte of the second is compared, since the
    // test wrote no others there.
    EXPECT_EQ(reader->word_buffer[1] >> 24, 0x05u);
    bit_reader_release(reader);
}

TEST(Payload, ConvertsEveryWordOfTheCountAndNoOther) {
    // Counts that end inside and after groups of four words, up to the whole buffer (and past
    // it, which converts the whole buffer): the words covered are big-endian, the rest as they were.
    for (const int count :
         {0, 1, 4, 5, 15, 16, 17, 31, 32, 33, 47, 48, 1441, kBitReaderBytes - 1, kBitReaderBytes, kBitReaderBytes + 9}) {
        SCOPED_TRACE(testing::Message() << "bytes " << count);
        BitReader* reader = bit_reader_create();
        auto* bytes = reinterpret_cast<uint8_t*>(reader->word_buffer);
        // i * 7 alone repeats every 256 bytes; adding i >> 8 makes successive 256-byte blocks
        // differ.
        for (int i = 0; i < kBitReaderBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        std::vector<uint32_t> before(reader->word_buffer, reader->word_buffer + kBitReaderWords);
        words_to_big_endian(reader, count);
        // A count of 0 still converts one word, 5 gives two, and counts past the buffer stop at
        // its last word.
        const int words = std::clamp((count + 3) / 4, 1, kBitReaderWords);
        for (int w = 0; w < kBitReaderWords; ++w) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&before[w]);
            // Built from single bytes, so the expected value does not depend on the host's byte
            // order.
            const uint32_t big = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
            ASSERT_EQ(reader->word_buffer[w], w < words ? big : before[w]) << "word " << w;
        }
        bit_reader_release(reader);
    }
}

}  // namespace
