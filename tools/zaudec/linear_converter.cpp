/*
 * Sets up the conversion at the first frame, then converts each frame in place and returns its own
 * samples and count.
 */
#include "linear_converter.h"

#include "input_stream.h"

namespace zaudec {

PcmBlock LinearConverter::convert(AudioFrame* frame) {
    if (!started_ && zauInitAudioFrameConversion(stream_, rate_) != 0) throw DecodeError("sample-rate conversion failed");
    started_ = true;
    if (zauConvertAudioFrame(stream_, frame) != 0) throw DecodeError("sample-rate conversion failed");
    return PcmBlock{frame->pcm, frame->sample_count};
}

}  // namespace zaudec
