#include "input/input_window.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "input/escape.h"
#include "input/frame_positions.h"

namespace zau {

namespace {

// The record handed to the source's read, followed by what the window keeps to itself: the
// source sees only the InputWindow.
struct WindowRecord {
    InputWindow window;
    FramePositions frames;
    EscapePoint* escape_point;
};
static_assert(std::is_standard_layout<WindowRecord>::value && offsetof(WindowRecord, window) == 0,
              "the InputWindow begins its record");

// Every InputWindow is the first member of a WindowRecord made by window_create.
FramePositions* frames_of(InputWindow* window) { return &reinterpret_cast<WindowRecord*>(window)->frames; }

// Moves count frame positions back by the chunk that a refill moves into the history; a frame
// whose header falls out of the history is cleared (position and span 0).
void shift_positions(int32_t* header_pos, int32_t* span, int32_t count, int32_t chunk) {
    for (int32_t i = 0; i < count; ++i) {
        header_pos[i] -= chunk;
        if (header_pos[i] < -kWindowHistoryBytes) {
            header_pos[i] = 0;
            span[i] = 0;
        }
    }
}

// The record from `storage` on: every field the library keeps there (the reserved bytes before
// it are never read), saved around the source's read.
constexpr size_t kOwnOffset = offsetof(InputWindow, storage);
struct OwnFields {
    unsigned char bytes[sizeof(InputWindow) - kOwnOffset];
};

OwnFields own_fields(const InputWindow* window) {
    OwnFields own;
    std::memcpy(own.bytes, reinterpret_cast<const unsigned char*>(window) + kOwnOffset, sizeof own.bytes);
    return own;
}

// Puts the saved fields back, all but the chunk time that the read may set.
void restore_own_fields(InputWindow* window, const OwnFields& own) {
    const double chunk_time = window->chunk_time;
    std::memcpy(reinterpret_cast<unsigned char*>(window) + kOwnOffset, own.bytes, sizeof own.bytes);
    window->chunk_time = chunk_time;
}

}  // namespace

EscapePoint*& window_escape_point(InputWindow* window) { return reinterpret_cast<WindowRecord*>(window)->escape_point; }

InputWindow* window_create() {
    auto* record = static_cast<WindowRecord*>(std::calloc(1, sizeof(WindowRecord)));
    if (!record) return nullptr;
    InputWindow* window = &record->window;
    window->history = static_cast<FrameHistory*>(std::calloc(1, sizeof(FrameHistory)));
    window->storage = static_cast<uint8_t*>(std::calloc(1, kWindowStorageBytes));
    if (!window->history || !window->storage) {
        window_free(window);
        return nullptr;
    }
    window->delivered = kWindowStorageBytes;
    window->history_length = kWindowHistoryBytes;
    window->data_start = window->data_end = window->read_pos = window->storage + kWindowHistoryBytes;
    return window;
}

void window_free(InputWindow* window) {
    if (!window) return;
    std::free(window->history);
    std::free(window->storage);
    std::free(reinterpret_cast<WindowRecord*>(window));
}

void window_reset(InputWindow* window) {
    std::memset(window->history, 0, sizeof(FrameHistory));
    std::memset(frames_of(window), 0, sizeof(FramePositions));
    int32_t clear = window->delivered;
    if (clear < 0 || clear > kWindowStorageBytes) clear = kWindowStorageBytes;
    std::memset(window->storage, 0, static_cast<size_t>(clear));
    window->data_start = window->data_end = window->read_pos = window->storage + kWindowHistoryBytes;
}

int32_t window_refill(InputWindow* window) {
    const int32_t chunk = static_cast<int32_t>(window->data_end - window->data_start);
    std::memmove(window->data_start - kWindowHistoryBytes, window->data_end - kWindowHistoryBytes, kWindowHistoryBytes);
    shift_positions(window->history->header_pos, window->history->data_offset, kFrameHistoryDepth, chunk);
    FramePositions* frames = frames_of(window);
    shift_positions(frames->header_pos, frames->span, kFramePositionDepth, chunk);
    window->read_pos = window->data_end = window->data_start;

    // An emptied read slot delivers nothing. The read is handed the whole record but may only
    // place bytes at data_start and set chunk_time: everything else the library reads from the
    // record is put back as it was, so that a read writing into it changes nothing inside.
    const OwnFields own = own_fields(window);
    AudioSource* source = window->source;
    const SourceReadFn read = source->read;
    int32_t count = read ? kWindowChunkBytes : 0;
    if (read) read(source, window->source_handle, window, &count);
    restore_own_fields(window, own);
    if (count <= 0) escape_with(window, ZAU_ERR_END_OF_DATA);
    // A source that claims more than was asked delivered at most the chunk area.
    if (count > kWindowChunkBytes) count = kWindowChunkBytes;

    window->read_pos = window->data_start;
    window->data_end = window->data_start + count;
    window->delivered = count;
    if (window->read_notice) {
        UserCallbackRecord* record = window->read_notice_record;
        record->kind = ZAU_REPORT_READ;
        record->data = window->data_start;
        record->data_length = count;
        window->read_notice(record);
    }
    return count;
}

namespace {

// The one rule of every byte read: refill when read_pos has reached data_end.
inline uint8_t next_byte(InputWindow* window) {
    if (window->read_pos >= window->data_end) window_refill(window);
    return *window->read_pos++;
}

}  // namespace

int32_t window_sync(InputWindow* window) {
    while (next_byte(window) != 0xFF) {
    }
    while ((next_byte(window) & 0xF0) == 0xF0) {
    }
    window->read_pos -= 3;  // two bytes before the byte that ended the run
    return window_tell(window);
}

uint32_t window_next_header(InputWindow* window, int32_t* scanned) {
    int32_t count = 0;
    for (;;) {
        ++count;
        if (next_byte(window) != 0xFF) continue;
        uint32_t b = next_byte(window);
        ++count;
        if (b < 0xE0) continue;
        uint32_t c = next_byte(window);
        uint32_t d = next_byte(window);
        if (scanned) *scanned = count + 2;
        return 0xFF000000u | (b << 16) | (c << 8) | d;
    }
}

int32_t window_seek(InputWindow* window, int32_t position) {
    if (position < -kWindowHistoryBytes) position = -kWindowHistoryBytes;
    // Reads shorter than the distance are followed until the position lies in the chunk, so
    // that no byte is passed over whatever the source's read size.
    while (window->data_start + position >= window->data_end) {
        position -= static_cast<int32_t>(window->data_end - window->data_start);
        window_refill(window);
    }
    window->read_pos = window->data_start + position;
    return position;
}

int32_t window_skip(InputWindow* window, int32_t count) {
    if (count < 0) count = 0;
    while (count > window_available(window)) {
        count -= window_available(window);
        window_refill(window);
    }
    window->read_pos += count;
    return count;
}

void window_copy(InputWindow* window, uint8_t* dest, int32_t count) {
    while (count > window_available(window)) {
        const int32_t available = window_available(window);
        std::memcpy(dest, window->read_pos, static_cast<size_t>(available));
        dest += available;
        count -= available;
        window_refill(window);
    }
    if (count <= 0) return;
    std::memcpy(dest, window->read_pos, static_cast<size_t>(count));
    window->read_pos += count;
}

void history_push(FrameHistory* history, int32_t header_pos, int32_t data_offset) {
    std::memmove(history->header_pos + 1, history->header_pos, sizeof(int32_t) * (kFrameHistoryDepth - 1));
    std::memmove(history->data_offset + 1, history->data_offset, sizeof(int32_t) * (kFrameHistoryDepth - 1));
    std::memmove(history->main_data_begin + 1, history->main_data_begin, sizeof(int32_t) * (kFrameHistoryDepth - 1));
    history->header_pos[0] = header_pos;
    history->data_offset[0] = data_offset;
    history->main_data_begin[0] = 0;
}

void history_set_main_data_begin(FrameHistory* history, int32_t value) { history->main_data_begin[0] = value; }

void window_push_frame(InputWindow* window, int32_t header_pos, int32_t data_offset) {
    history_push(window->history, header_pos, data_offset);
    frame_positions_push(frames_of(window), header_pos, data_offset);
}

const FramePositions* window_frames(const InputWindow* window) { return &reinterpret_cast<const WindowRecord*>(window)->frames; }

}  // namespace zau
