// Frame records that the host creates, copies into and destroys.
#include <cstdlib>
#include <cstring>

#include "api/aligned_block.h"
#include "zauam6.h"

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauCreateAudioFrame(AudioFrame** out) {
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    auto* frame = static_cast<AudioFrame*>(std::calloc(1, sizeof(AudioFrame)));
    if (!frame) return ZAU_ERR_NO_MEMORY;
    frame->pcm = static_cast<int16_t*>(aligned_block_alloc(ZAU_FRAME_BUFFER_BYTES, 32));
    if (!frame->pcm) {
        std::free(frame);
        return ZAU_ERR_NO_MEMORY;
    }
    std::memset(frame->pcm, 0, ZAU_FRAME_BUFFER_BYTES);
    *out = frame;
    return 0;
}

ZAU_API int32_t ZAU_CALL zauCopyAudioFrame(const AudioFrame* source, AudioFrame* destination) {
    if (!source || !destination) return ZAU_ERR_INVALID_ARGUMENT;
    if (source == destination) return 0;
    int16_t* own_buffer = destination->pcm;
    const int16_t* samples = source->pcm;
    *destination = *source;
    destination->pcm = own_buffer;
    // The samples the source holds, limited to the buffer: a host-made record may claim more.
    int64_t bytes = int64_t{source->nch} * source->sample_count * 2;
    if (bytes < 0) bytes = 0;
    if (bytes > ZAU_FRAME_BUFFER_BYTES) bytes = ZAU_FRAME_BUFFER_BYTES;
    if (bytes > 0 && samples && own_buffer) std::memmove(own_buffer, samples, static_cast<size_t>(bytes));
    return 0;
}

ZAU_API int32_t ZAU_CALL zauDestroyAudioFrame(AudioFrame* frame) {
    if (!frame) return ZAU_ERR_INVALID_ARGUMENT;
    aligned_block_free(frame->pcm);
    frame->pcm = nullptr;
    std::free(frame);
    return 0;
}

}  // extern "C"
