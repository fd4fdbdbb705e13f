// The three retrieval functions: one decoding step per call, and the presentation time.
#include "api/api_call.h"
#include "api/source_queries.h"
#include "input/input_window.h"

namespace zau {

namespace {

// Plain dates a frame from the source's chunk time or a running sum. Edit and Raw advance the time
// already in the frame and estimate it when it is zero.
enum class Retrieval { Plain, Edit, Raw };

// Marks a chunk time as absent or already used, so that one chunk time dates a single frame.
constexpr double kNoChunkTime = -1.0;

int32_t retrieve(AudioStream* stream, AudioFrame** out, Retrieval mode) {
    try {
        const int32_t checked = stream_check_idle(stream);
        if (checked != 0) return checked;
        AudioFrame& frame = stream->frame;
        refresh_rate_position(stream);
        // Runs before decoding, while the record still describes the previous frame, and so moves
        // the time past that frame: 1152 samples at 48000 Hz add 0.024 s. A time of 0.0 means
        // unknown and is left for the estimate below; the rate test avoids a division by zero.
        if (frame.time != 0.0 && frame.sampling_rate != 0) {
            const double samples = mode == Retrieval::Raw ? 1152.0 : frame.sample_count;
            frame.time += samples / frame.sampling_rate;
        }
        if (stream->stream_kind != ZAU_STREAM_KIND_MPEG_AUDIO) return ZAU_ERR_FAILURE;
        if (!out) return ZAU_ERR_INVALID_ARGUMENT;

        // The busy mark covers the whole step, including any refill from the source. It is lifted
        // before the result is examined, so a failed step does not leave the stream refusing later
        // calls.
        stream->state = kStateBusy;
        const int32_t stepped = mode == Retrieval::Raw ? stream->raw_step(stream) : stream->decode_step(stream);
        stream->state = kStateReturned;
        if (stepped != 0) {
            *out = nullptr;
            return map_result(stepped, {ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_INVALID_HANDLE,
                                        ZAU_ERR_BUSY, ZAU_ERR_END_OF_DATA});
        }
        if (mode == Retrieval::Plain) {
            InputWindow* window = stream->window;
            if (window->chunk_time != kNoChunkTime) {
                frame.time = window->chunk_time;
            } else {
                // Without a chunk time the last running time grows by this frame's length: 1.000 s
                // becomes 1.024 s after 1152 samples at 48000 Hz.
                const double duration =
                    frame.sampling_rate != 0 ? static_cast<double>(frame.sample_count) / frame.sampling_rate : 0.0;
                frame.time = stream->running_time + duration;
            }
            stream->running_time = frame.time;
            window->chunk_time = kNoChunkTime;
        }
        // Each call hands out the same record, which the host can write to, so the sample pointer
        // is set anew. The next retrieval overwrites what this one returned.
        frame.pcm = stream->pcm_buffer;
        *out = &frame;
        // The estimate may have written a partial time before failing, so zero is put back and the
        // next Edit or Raw call tries again.
        if (mode != Retrieval::Plain && frame.time == 0.0 && estimate_edit_time(stream, &frame.time) != 0) {
            frame.time = 0.0;
        }
        return 0;
    } catch (...) {
        return ZAU_ERR_FAILURE;
    }
}

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauGetNextAudioFrame(AudioStream* stream, AudioFrame** frame) {
    return retrieve(stream, frame, Retrieval::Plain);
}

ZAU_API int32_t ZAU_CALL zauGetNextAudioFrameEdit(AudioStream* stream, AudioFrame** frame) {
    return retrieve(stream, frame, Retrieval::Edit);
}

ZAU_API int32_t ZAU_CALL zauGetNextAudioFrameBin(AudioStream* stream, AudioFrame** frame) {
    return retrieve(stream, frame, Retrieval::Raw);
}

}  // extern "C"
