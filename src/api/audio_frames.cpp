// Frame records that the host creates, copies into and destroys. Only addresses the library
// made are accepted: a live record of zauCreateAudioFrame and, as a copy's end, the frame of a
// live stream; anything else is refused with -7 without being read.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "api/aligned_block.h"
#include "api/audio_stream.h"
#include "api/frame_registry.h"
#include "api/stream_registry.h"

using namespace zau;

namespace {

// The sample buffer the library made for a frame it knows, else null.
int16_t* known_buffer(const AudioFrame* frame) {
    if (int16_t* buffer = frame_registry_buffer(frame)) return buffer;
    const auto* stream = reinterpret_cast<const AudioStream*>(reinterpret_cast<uintptr_t>(frame) - offsetof(AudioStream, frame));
    return stream_check(stream) == 0 ? stream->pcm_buffer : nullptr;
}

}  // namespace

extern "C" {

ZAU_API int32_t ZAU_CALL zauCreateAudioFrame(AudioFrame** out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    auto* frame = static_cast<AudioFrame*>(std::calloc(1, sizeof(AudioFrame)));
    if (!frame) return ZAU_ERR_NO_MEMORY;
    frame->pcm = static_cast<int16_t*>(aligned_block_alloc(ZAU_FRAME_BUFFER_BYTES, 32));
    bool registered = false;
    if (frame->pcm) {
        std::memset(frame->pcm, 0, ZAU_FRAME_BUFFER_BYTES);
        try {
            frame_registry_add(frame, frame->pcm);
            registered = true;
        } catch (...) {
        }
    }
    if (!registered) {
        aligned_block_free(frame->pcm);
        std::free(frame);
        return ZAU_ERR_NO_MEMORY;
    }
    *out = frame;
    return 0;
}

ZAU_API int32_t ZAU_CALL zauCopyAudioFrame(const AudioFrame* source, AudioFrame* destination) {
    if (!source || !destination) return ZAU_ERR_INVALID_ARGUMENT;
    // A copy reads from a record of the host's or from a stream's own frame, and writes only
    // into a record of the host's: the stream's frame is the decoder's to fill.
    const int16_t* samples = known_buffer(source);
    int16_t* own_buffer = frame_registry_buffer(destination);
    if (!samples || !own_buffer) return ZAU_ERR_INVALID_ARGUMENT;
    if (source == destination) return 0;
    *destination = *source;
    destination->pcm = own_buffer;
    // The samples the source holds, limited to the buffer: the host may have raised the counts.
    int64_t bytes = int64_t{source->nch} * source->sample_count * 2;
    if (bytes < 0) bytes = 0;
    if (bytes > ZAU_FRAME_BUFFER_BYTES) bytes = ZAU_FRAME_BUFFER_BYTES;
    std::memmove(own_buffer, samples, static_cast<size_t>(bytes));
    return 0;
}

ZAU_API int32_t ZAU_CALL zauDestroyAudioFrame(AudioFrame* frame) {
    if (!frame) return ZAU_ERR_INVALID_ARGUMENT;
    int16_t* buffer = frame_registry_take(frame);
    if (!buffer) return ZAU_ERR_INVALID_ARGUMENT;
    aligned_block_free(buffer);
    frame->pcm = nullptr;
    std::free(frame);
    return 0;
}

}  // extern "C"
