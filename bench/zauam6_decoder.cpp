// zauam6 through its public interface over the memory source.
#include <cstring>

#include "decoders.h"
#include "zauam6.h"
#include "zausource.h"

namespace zau_bench {

namespace {

// Read by every decoding thread without synchronisation, so it must be set before the threads
// start.
bool with_callback = false;

int32_t ZAU_CALL ignore_report(UserCallbackRecord*) { return 0; }

}  // namespace

void set_zauam6_callback(bool on) { with_callback = on; }

bool decode_zauam6(const InputFile& input, PcmBuffer& pcm) {
    pcm.count = 0;
    ZauSource* source = zausource_memory_open(input.bytes.data(), input.size, 0);
    if (!source) return false;
    AudioStream* stream = nullptr;
    if (zauCreateAudioStream(&stream, zausource_audio(source)) != 0) {
        zausource_close(source);
        return false;
    }
    if (with_callback) zauSetUserAudioCallback(stream, ignore_report, 0);
    int32_t result = 0;
    AudioFrame* frame = nullptr;
    while ((result = zauGetNextAudioFrame(stream, &frame)) == 0) {
        // Values over all channels: 1152 samples in 2 channels make 2304 values, or 4608 bytes.
        const size_t n = static_cast<size_t>(frame->sample_count) * static_cast<size_t>(frame->nch);
        std::memcpy(pcm.reserve(n), frame->pcm, n * sizeof(int16_t));
        pcm.count += n;
    }
    // The stream was created over the source, so it goes first.
    zauDestroyAudioStream(stream);
    zausource_close(source);
    // Any nonzero result ends the loop, but only -20 counts as success; after another code, pcm
    // still holds the frames delivered so far.
    return result == -20;
}

const Decoder zauam6_decoder = {"zauam6", decode_zauam6};

}  // namespace zau_bench
