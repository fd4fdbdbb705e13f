// The buffered window over the source's bytes: 2048 history bytes followed by a chunk of up to
// 32768 bytes, the ring of the last ten frames' positions (public) and a deeper one that the
// window keeps to itself (the frames a bit reservoir crosses), and the refill that escapes with
// -20 when the source has nothing more. Positions are signed offsets from data_start. Seek, skip
// and copy follow short reads with further refills, so read_pos always stays within the
// storage and no byte is passed over, whatever the source's read size.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {

struct FramePositions;

constexpr int32_t kWindowHistoryBytes = 2048;
constexpr int32_t kWindowChunkBytes = 32768;
constexpr int32_t kWindowStorageBytes = kWindowHistoryBytes + kWindowChunkBytes;
constexpr int32_t kFrameHistoryDepth = 10;

InputWindow* window_create();
void window_free(InputWindow* window);
void window_reset(InputWindow* window);
int32_t window_refill(InputWindow* window);
int32_t window_sync(InputWindow* window);
// The next candidate header; *scanned (when given) receives the bytes read to find it.
uint32_t window_next_header(InputWindow* window, int32_t* scanned = nullptr);
int32_t window_seek(InputWindow* window, int32_t position);
int32_t window_skip(InputWindow* window, int32_t count);

inline int32_t window_tell(const InputWindow* window) { return static_cast<int32_t>(window->read_pos - window->data_start); }

// Bytes left in the current chunk from read_pos.
inline int32_t window_available(const InputWindow* window) { return static_cast<int32_t>(window->data_end - window->read_pos); }

// Copies count bytes from read_pos to dest and advances, refilling as often as the copy needs
// more bytes than the chunk holds. A copy that ends exactly at data_end does not refill: the
// next byte read does, so the last frame of the data is never lost to an early refill.
void window_copy(InputWindow* window, uint8_t* dest, int32_t count);

void history_push(FrameHistory* history, int32_t header_pos, int32_t data_offset);
void history_set_main_data_begin(FrameHistory* history, int32_t value);

// Records an accepted frame in the public FrameHistory and in the window's own frame positions.
void window_push_frame(InputWindow* window, int32_t header_pos, int32_t data_offset);
// The positions of the frames accepted since the last reset, the current one newest.
const FramePositions* window_frames(const InputWindow* window);

}  // namespace zau
