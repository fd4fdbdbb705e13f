/* Compiles the public header as C99 and reports the C view of the record sizes, so that a test
   can compare it with the C++ view. */
#include "zauam6.h"
#include "zausource.h"

#include <stddef.h>

size_t zau_c_sizeof_audio_frame(void) { return sizeof(AudioFrame); }
size_t zau_c_sizeof_input_window(void) { return sizeof(InputWindow); }
size_t zau_c_sizeof_audio_source(void) { return sizeof(AudioSource); }
size_t zau_c_sizeof_side_info(void) { return sizeof(SideInfo); }
size_t zau_c_offset_window_chunk_time(void) { return offsetof(InputWindow, chunk_time); }
size_t zau_c_offset_callback_user_data(void) { return offsetof(UserCallbackRecord, user_data); }
