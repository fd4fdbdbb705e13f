#include "layer3/main_data.h"

#include "api/audio_stream.h"
#include "input/bit_reader.h"
#include "input/input_window.h"

namespace zau {

namespace {

// Appends count bytes from the window to the reader's buffer; counts below zero (possible only
// with a frame history that no stream produces) take nothing, and the buffer never overflows.
void append(InputWindow* window, uint8_t* buffer, int32_t* filled, int32_t count) {
    const int32_t room = kBitReaderBytes - *filled;
    if (count > room) count = room;
    if (count <= 0) return;
    window_copy(window, buffer + *filled, count);
    *filled += count;
}

}  // namespace

bool fetch_main_data(AudioStream* stream, int32_t length) {
    BitReader* reader = stream->bit_reader;
    InputWindow* window = stream->window;
    const FrameHistory* history = window->history;
    uint8_t* buffer = reinterpret_cast<uint8_t*>(reader->word_buffer);
    bits_rewind(reader);

    const int32_t reservoir = history->main_data_begin[0];
    int32_t filled = 0;
    bool known = true;
    if (reservoir > 0) {
        // Walk back to the frame whose main data area holds the reservoir's first byte; the
        // headers and side information of the frames in between are not part of it. An entry
        // without a frame (data_offset 0: cleared by a reset, or slid out of the history) means
        // the reservoir reaches into bytes that were never parsed as frames. A reservoir beyond
        // the ninth earlier frame is taken as the window holds it, headers included.
        int32_t c = history->header_pos[0] - reservoir;
        int32_t n = 1;
        while (n < kFrameHistoryDepth) {
            if (history->data_offset[n] == 0) known = false;
            if (c > history->header_pos[n] && c >= history->header_pos[n] + history->data_offset[n]) break;
            c -= history->data_offset[n];
            ++n;
        }
        window_seek(window, c);
        for (int32_t k = n - 1; k >= 0; --k) {
            append(window, buffer, &filled, history->header_pos[k] - c);
            window_skip(window, history->data_offset[k]);
            c = history->header_pos[k] + history->data_offset[k];
        }
    }
    if (reservoir < length) append(window, buffer, &filled, length - reservoir);
    if (length > 0) words_to_big_endian(reader, length);
    return known;
}

}  // namespace zau
