#include "layer3/main_data.h"

#include "input/bit_reader.h"
#include "input/frame_positions.h"
#include "input/input_window.h"

namespace zau {

namespace {

// Appends count bytes from the window to the reader's buffer; counts below zero (possible only
// with frame positions that no stream produces) take nothing, and the buffer never overflows.
void append(InputWindow* window, uint8_t* buffer, int32_t* filled, int32_t count) {
    const int32_t room = kBitReaderBytes - *filled;
    if (count > room) count = room;
    if (count <= 0) return;
    window_copy(window, buffer + *filled, count);
    *filled += count;
}

// Appends the reservoir bytes of the earlier frames' main data areas, the last of them ending
// at the current frame's header, and leaves the window at the current frame's first main data
// byte. Walks back to the frame whose main data area holds the reservoir's first byte; the
// headers and side information of the frames in between are not part of it. False, with
// nothing appended, when that frame is not known: the reservoir reaches before the first frame
// since the last reset, or into bytes that have slid out of the window's history.
bool append_reservoir(InputWindow* window, uint8_t* buffer, int32_t* filled, int32_t reservoir) {
    const FramePositions* frames = window_frames(window);
    int32_t c = frames->header_pos[frames->newest] - reservoir;
    int32_t n = 1;
    for (;; ++n) {
        if (n == kFramePositionDepth) return false;
        const int32_t i = frame_index(frames, n);
        if (frames->span[i] == 0) return false;
        if (c >= frames->header_pos[i] + frames->span[i]) break;
        c -= frames->span[i];
    }
    window_seek(window, c);
    for (int32_t k = n - 1; k >= 0; --k) {
        const int32_t i = frame_index(frames, k);
        append(window, buffer, filled, frames->header_pos[i] - c);
        window_skip(window, frames->span[i]);
        c = frames->header_pos[i] + frames->span[i];
    }
    return true;
}

}  // namespace

bool fetch_main_data(BitReader* reader, InputWindow* window, int32_t length) {
    uint8_t* buffer = reinterpret_cast<uint8_t*>(reader->word_buffer);

    const int32_t reservoir = window->history->main_data_begin[0];
    int32_t filled = 0;
    const bool known = reservoir <= 0 || append_reservoir(window, buffer, &filled, reservoir);
    if (reservoir < length) append(window, buffer, &filled, length - reservoir);
    if (length > 0) words_to_big_endian(reader, length);
    bits_rewind(reader);
    return known;
}

}  // namespace zau
