/*
 * Takes a stream record from raw memory to a ready decoder and back. Set-up zeroes the record,
 * allocates its reader, window and PCM buffer, then runs the same steps as a reset, which keeps
 * those allocations. Release frees them and zeroes the record without freeing the record itself.
 * The shared tables are built apart from any stream.
 */
#include "api/stream_setup.h"

#include <cstring>
#include <mutex>

#include "api/aligned_block.h"
#include "api/audio_stream.h"
#include "decoder/layer2.h"
#include "decoder/tables.h"
#include "input/bit_reader.h"
#include "input/escape.h"
#include "input/input_window.h"
#include "layer3/huffman.h"
#include "layer3/requantize.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

// Steps shared by set-up and reset: cleared synthesis and overlap state, no frames counted,
// empty reader and window, and one refill when a source is bound.
int32_t decoder_common(AudioStream* stream) {
    stream->synthesis.clear();
    std::memset(stream->imdct_overlap, 0, sizeof stream->imdct_overlap);
    frame_sync_reset(stream->sync);
    // Only 0 becomes 2, so set-up starts at 2 and a reset keeps an earlier nonzero setting.
    if (stream->system_setting == 0) stream->system_setting = 2;
    bits_reset(stream->bit_reader);
    InputWindow* window = stream->window;
    window_reset(window);
    // A negative result still returns 0, but leaves running_time and state as they were.
    if (window->source && run_armed(window, [window] { return window_refill(window); }) < 0) return 0;
    stream->running_time = 0.0;
    stream->state = kStateReady;
    return 0;
}

}  // namespace

int32_t decoder_init(AudioStream* stream) {
    // Overwrites the pointers without freeing them, so the record must not own allocations yet.
    std::memset(static_cast<void*>(stream), 0, sizeof *stream);
    stream->bit_reader = bit_reader_create();
    stream->window = window_create();
    stream->pcm_buffer = static_cast<int16_t*>(aligned_block_alloc(ZAU_FRAME_BUFFER_BYTES, 32));
    stream->frame.pcm = stream->pcm_buffer;
    // Comes before the steps that use all three; release also gives back whichever allocations
    // succeeded.
    if (!stream->bit_reader || !stream->window || !stream->pcm_buffer) {
        decoder_release(stream);
        return ZAU_ERR_FAILURE;
    }
    std::memset(stream->pcm_buffer, 0, ZAU_FRAME_BUFFER_BYTES);
    return decoder_common(stream);
}

int32_t decoder_reset(AudioStream* stream) { return decoder_common(stream); }

int32_t decoder_release(AudioStream* stream) {
    bit_reader_release(stream->bit_reader);
    window_free(stream->window);
    aligned_block_free(stream->pcm_buffer);
    std::memset(static_cast<void*>(stream), 0, sizeof *stream);
    return 0;
}

int32_t build_tables() {
    static std::once_flag built;
    std::call_once(built, [] {
        build_synthesis_window();
        build_scalefactor_table();
        build_layer2_step_factors();
        build_huffman_tables();
        build_requant_tables();
    });
    return 0;
}

}  // namespace zau
