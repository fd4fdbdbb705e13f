/*
 * Runs the same bytes through this library, frame by frame up to a limit, and through libmpg123,
 * then measures the difference between the two sample lists.
 */
#include "stream_writer/decoder_comparison.h"

#include "zauam6.h"
#include "zausource.h"

namespace zau_test {

DecoderComparison compare_decoders(const std::vector<uint8_t>& bytes, int32_t max_frames) {
    DecoderComparison result;
    ZauSource* source = zausource_memory_open(bytes.data(), bytes.size(), 0);
    AudioStream* stream = nullptr;
    // The -1 skips the walk and leaves our samples empty, but the comparison still runs. An end
    // code still at 0 afterwards means that max_frames stopped the walk.
    result.end_code = source ? zauCreateAudioStream(&stream, zausource_audio(source)) : -1;
    while (result.end_code == 0 && result.frames < max_frames) {
        AudioFrame* frame = nullptr;
        result.end_code = zauGetNextAudioFrame(stream, &frame);
        if (result.end_code != 0) break;
        ++result.frames;
        result.channels = frame->nch;
        result.ours.insert(result.ours.end(), frame->pcm, frame->pcm + frame->nch * frame->sample_count);
    }
    // The stream reads from the source, so it goes first.
    if (stream) zauDestroyAudioStream(stream);
    if (source) zausource_close(source);
    result.theirs = decode_with_mpg123(bytes);
    result.difference = compare_pcm(result.ours.data(), result.ours.size(), result.theirs.pcm.data(), result.theirs.pcm.size());
    return result;
}

}  // namespace zau_test
