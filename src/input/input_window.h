// The buffered window over the source's bytes: 2048 history bytes followed by a chunk of up to
// 32768 bytes, the ring of the last ten frames' positions, and the refill that escapes with -20
// when the source has nothing more. Positions are signed offsets from data_start.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

constexpr int32_t kWindowHistoryBytes = 2048;
constexpr int32_t kWindowChunkBytes = 32768;
constexpr int32_t kWindowStorageBytes = kWindowHistoryBytes + kWindowChunkBytes;
constexpr int32_t kFrameHistoryDepth = 10;

InputWindow* window_create();
void window_free(InputWindow* window);
void window_reset(InputWindow* window);
int32_t window_refill(InputWindow* window);
int32_t window_sync(InputWindow* window);
uint32_t window_next_header(InputWindow* window);
int32_t window_seek(InputWindow* window, int32_t position);
int32_t window_skip(InputWindow* window, int32_t count);

inline int32_t window_tell(const InputWindow* window) {
    return static_cast<int32_t>(window->read_pos - window->data_start);
}

// Bytes left in the current chunk from read_pos; negative when read_pos lies beyond data_end.
inline int32_t window_available(const InputWindow* window) {
    return static_cast<int32_t>(window->data_end - window->read_pos);
}

// Copies count bytes from read_pos to dest and advances. When the copy needs more bytes than
// the chunk holds, it takes the bytes up to data_end, refills the window once and takes the
// rest from the new chunk; what that one refill cannot supply is taken from the storage as it
// lies, so the copy never leaves the storage area. A copy that ends exactly at data_end does
// not refill: the next byte read does.
void window_copy(InputWindow* window, uint8_t* dest, int32_t count);

void history_push(FrameHistory* history, int32_t header_pos, int32_t data_offset);
void history_set_main_data_begin(FrameHistory* history, int32_t value);

}  // namespace zau
