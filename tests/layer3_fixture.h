// Test fixtures for the Layer III bitstream stages: the records they work on, with a bit reader
// (and, when asked, an input window over a scripted source), into which written bit fields and
// Huffman codes are loaded as the decoder sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "input/bit_reader.h"
#include "input/input_window.h"
#include "layer3/layer3_channels.h"
#include "support/bit_writer.h"
#include "support/fake_source.h"

namespace zau_test {

// Loads the bits into the reader as big-endian words from its first word, and rewinds it.
inline void load_bits(const BitWriter& bits, zau::BitReader* reader) {
    const std::vector<uint8_t> b = bits.bytes();
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t word = i / 4;
        const uint32_t shift = 24 - 8 * (i % 4);
        reader->word_buffer[word] = (reader->word_buffer[word] & ~(0xFFu << shift)) | (uint32_t{b[i]} << shift);
    }
    zau::bits_rewind(reader);
}

// What the Layer III bitstream stages work on: the reader and the window, the frame's header and
// channel count, and the channel state.
struct Layer3Records : zau::Layer3Channels {
    zau::BitReader* bit_reader = nullptr;
    InputWindow* window = nullptr;
    FrameHeader header{};
    int32_t nch = 1;
};

class Layer3Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        stream = std::make_unique<Layer3Records>();
        stream->bit_reader = zau::bit_reader_create();
        ASSERT_NE(stream->bit_reader, nullptr);
        zau::bits_rewind(stream->bit_reader);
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
        stream->nch = 2;
        stream->header.mode = 0;
    }
    void lsf() {
        stream->header.id = 0;
        stream->header.version_id = 2;
    }

    int32_t consumed() const { return zau::bits_consumed(stream->bit_reader); }

    std::unique_ptr<Layer3Records> stream;
    std::unique_ptr<FakeSource> source;
};

}  // namespace zau_test
