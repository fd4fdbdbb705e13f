// The bit cursor with either cache width (each build uses the one of its word size): reads of
// every width from every bit offset against the bits of the words, fills and peeks, peeks at
// fixed positions and skips, reads across the buffer's end, and unchecked runs that
// clear_of_end admits, in a buffer of exactly kBitReaderWords words so that the sanitizer
// build catches any load outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "input/bit_cursor.h"

using namespace zau;

namespace {

template <typename Cursor>
class BitCursorWidths : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(12345);
        for (uint32_t& word : words) word = static_cast<uint32_t>(random());
    }

    // The n bits from position on, zeros past the buffer's end.
    uint32_t expected(int32_t position, int32_t n) const {
        uint32_t value = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t p = position + k;
            const uint32_t bit = p < kBitReaderBits ? (words[p >> 5] >> (31 - (p & 31))) & 1 : 0;
            value = (value << 1) | bit;
        }
        return value;
    }

    std::vector<uint32_t> words = std::vector<uint32_t>(kBitReaderWords);
};

using Widths = ::testing::Types<BitCursorOf<uint64_t>, BitCursorOf<uint32_t>>;
TYPED_TEST_SUITE(BitCursorWidths, Widths);

TYPED_TEST(BitCursorWidths, ReadsOfEveryWidthFromEveryOffset) {
    for (int32_t start = 0; start < 64; ++start) {
        for (int32_t n = 0; n <= 32; ++n) {
            TypeParam cursor;
            cursor.seek(this->words.data(), start);
            int32_t position = start;
            // Three reads of n bits and one of the other widths in between, so that fills
            // happen at every count the cache can hold.
            for (int32_t round = 0; round < 3; ++round) {
                ASSERT_EQ(cursor.read(n), this->expected(position, n)) << "start " << start << " n " << n;
                position += n;
                const int32_t other = (n * 7 + round) % 33;
                ASSERT_EQ(cursor.template read<Bounds::kUnchecked>(other), this->expected(position, other));
                position += other;
                ASSERT_EQ(cursor.position(), position);
            }
        }
    }
}

TYPED_TEST(BitCursorWidths, FillMakesItsBitsAvailableToPeekAndTake) {
    std::mt19937 random(7);
    TypeParam cursor;
    cursor.seek(this->words.data(), 5);
    int32_t position = 5;
    for (int32_t round = 0; round < 2000; ++round) {
        cursor.fill();
        int32_t left = TypeParam::kFillBits;
        while (left > 0) {
            const int32_t n = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(left < 32 ? left : 32));
            ASSERT_EQ(cursor.peek(n), this->expected(position, n));
            ASSERT_EQ(cursor.take(n), this->expected(position, n));
            position += n;
            left -= n;
        }
        ASSERT_EQ(cursor.position(), position);
    }
}

TYPED_TEST(BitCursorWidths, ReadsAcrossTheBufferEndGiveItsLastBitsThenZeros) {
    for (int32_t back = 1; back <= 200; ++back) {
        for (const int32_t n : {1, 7, 13, 31, 32}) {
            TypeParam cursor;
            cursor.seek(this->words.data(), kBitReaderBits - back);
            int32_t position = kBitReaderBits - back;
            for (int32_t k = 0; k < 12; ++k) {
                ASSERT_EQ(cursor.read(n), this->expected(position, n)) << "back " << back << " n " << n;
                position += n;
            }
            cursor.fill();
            EXPECT_EQ(cursor.peek(TypeParam::kFillBits < 32 ? TypeParam::kFillBits : 32),
                      this->expected(position, TypeParam::kFillBits < 32 ? TypeParam::kFillBits : 32));
        }
    }
}

// Peeks at fixed positions, near the start and across the buffer's end, wherever the cursor
// stands; skips of every length then read on as reads of those lengths would have.
TYPED_TEST(BitCursorWidths, PeekAtAnyPositionAndSkip) {
    TypeParam cursor;
    cursor.seek(this->words.data(), 3);
    for (const int32_t base : {0, 1000, kBitReaderBits - 200}) {
        for (int32_t at = base; at < base + 200; ++at) {
            for (const int32_t n : {1, 5, 16, 31, 32}) {
                ASSERT_EQ(cursor.peek_at(static_cast<uint32_t>(at), n), this->expected(at, n)) << "at " << at << " n " << n;
                if (at + 64 <= kBitReaderBits) {
                    ASSERT_EQ(cursor.template peek_at<Bounds::kUnchecked>(static_cast<uint32_t>(at), n), this->expected(at, n));
                }
            }
        }
    }
    EXPECT_EQ(cursor.position(), 3);
    for (const int32_t start : {0, 17, kBitReaderBits - 300}) {
        for (int32_t n = 0; n <= 130; ++n) {
            cursor.seek(start);
            cursor.read(5);
            cursor.skip(n);
            ASSERT_EQ(cursor.position(), start + 5 + n);
            ASSERT_EQ(cursor.read(32), this->expected(start + 5 + n, 32)) << "start " << start << " skip " << n;
        }
    }
}

TYPED_TEST(BitCursorWidths, SeekClampsToTheBuffer) {
    TypeParam cursor;
    cursor.seek(this->words.data(), -5);
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_EQ(cursor.read(32), this->words[0]);
    cursor.seek(kBitReaderBits + 100);
    EXPECT_EQ(cursor.position(), kBitReaderBits - 1);
    EXPECT_EQ(cursor.read(1), this->words[kBitReaderWords - 1] & 1);
    EXPECT_EQ(cursor.read(32), 0u);
}

// The furthest start from which clear_of_end admits a run of `bits` bits: unchecked reads and
// fills there stay inside the buffer (the sanitizer build checks it) and read what is there.
TYPED_TEST(BitCursorWidths, UncheckedRunsThatClearOfEndAdmitsStayInside) {
    for (const int32_t bits : {0, 1, 31, 32, 63, 64, 200, 1000}) {
        for (const int32_t n : {1, 3, 13, 21, 32}) {
            int32_t start = kBitReaderBits - bits;
            TypeParam probe;
            probe.seek(this->words.data(), 0);
            while (start > 0) {
                probe.seek(start);
                if (probe.clear_of_end(bits)) break;
                --start;
            }
            ASSERT_TRUE(probe.clear_of_end(bits));
            TypeParam cursor;
            cursor.seek(this->words.data(), start);
            int32_t position = start;
            for (int32_t done = 0; done + n <= bits; done += n) {
                ASSERT_EQ(cursor.template read<Bounds::kUnchecked>(n), this->expected(position, n));
                position += n;
            }
            for (int32_t k = 0; k < 4 && position + TypeParam::kFillBits <= start + bits; ++k) {
                cursor.template fill<Bounds::kUnchecked>();
                cursor.consume(TypeParam::kFillBits);
                position += TypeParam::kFillBits;
            }
            EXPECT_EQ(cursor.position(), position);
        }
    }
}

}  // namespace
