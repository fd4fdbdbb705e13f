// Test fixtures for the Layer III bitstream stages: a stream record with a bit reader (and,
// when asked, an input window over a scripted source), and a writer of bit fields and Huffman
// codes whose result is loaded into the reader as the decoder sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "api/audio_stream.h"
#include "input/bit_reader.h"
#include "input/input_window.h"
#include "layer3/huffman_codes.h"
#include "support/fake_source.h"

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

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i) {
            if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        return out;
    }

    // Loads the bits into the reader as big-endian words from its first word, and rewinds it.
    void load(zau::BitReader* reader) const {
        const std::vector<uint8_t> b = bytes();
        for (size_t i = 0; i < b.size(); ++i) {
            const size_t word = i / 4;
            const uint32_t shift = 24 - 8 * (i % 4);
            reader->word_buffer[word] = (reader->word_buffer[word] & ~(0xFFu << shift)) | (uint32_t{b[i]} << shift);
        }
        zau::bits_rewind(reader);
    }

private:
    std::vector<bool> bits_;
};

// A stream record holding only what the Layer III bitstream stages use.
class Layer3Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        stream = std::make_unique<AudioStream>();
        stream->bit_reader = zau::bit_reader_create();
        ASSERT_NE(stream->bit_reader, nullptr);
        zau::bits_rewind(stream->bit_reader);
        stream->frame.nch = 1;
        stream->header.id = 1;
        stream->header.version_id = 3;
        stream->header.mode = 3;
    }
    void TearDown() override {
        zau::bit_reader_release(stream->bit_reader);
        zau::window_free(stream->window);
    }

    // Gives the stream an input window over data, delivered in reads of chunk bytes, with the
    // first chunk read.
    void open_window(std::vector<uint8_t> data, int32_t chunk) {
        source = std::make_unique<FakeSource>(std::move(data), chunk);
        stream->window = zau::window_create();
        ASSERT_NE(stream->window, nullptr);
        stream->window->source = source->audio();
        zau::window_refill(stream->window);
    }

    void stereo() {
        stream->frame.nch = 2;
        stream->header.mode = 0;
    }
    void lsf() {
        stream->header.id = 0;
        stream->header.version_id = 2;
    }

    int32_t consumed() const { return zau::bits_consumed(stream->bit_reader); }

    std::unique_ptr<AudioStream> stream;
    std::unique_ptr<FakeSource> source;
};

}  // namespace zau_test
