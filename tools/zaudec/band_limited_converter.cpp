/*
 * Converts decoded frames to one output rate, gathering samples in out_, which convert and drain
 * both clear first, so a returned block is good only until the next call.
 */
#include "band_limited_converter.h"

#include "input_stream.h"

namespace zaudec {

namespace {

// The block counts samples per channel: 2304 interleaved stereo values make 1152.
PcmBlock block_of(const std::vector<int16_t>& samples, int32_t channels) {
    return PcmBlock{samples.data(), static_cast<int32_t>(samples.size() / static_cast<size_t>(channels))};
}

}  // namespace

void BandLimitedConverter::finish_current() {
    if (!converter_) return;
    converter_->flush(&out_);
    converter_.reset();
}

PcmBlock BandLimitedConverter::convert(AudioFrame* frame) {
    if (frame->nch != channels_) throw DecodeError("sample-rate conversion failed: the channel count changed");
    out_.clear();
    // input_rate_ starts at 0, so the first frame with a real rate also enters here and creates
    // the converter, with nothing to flush.
    if (frame->sampling_rate != input_rate_) {
        finish_current();
        converter_ = zau::make_rate_converter(frame->sampling_rate, rate_, channels_, true);
        if (!converter_)
            throw DecodeError("sample-rate conversion failed: cannot convert " + std::to_string(frame->sampling_rate) +
                              " Hz to " + std::to_string(rate_) + " Hz");
        input_rate_ = frame->sampling_rate;
    }
    converter_->push(frame->pcm, frame->sample_count, &out_);
    return block_of(out_, channels_);
}

PcmBlock BandLimitedConverter::drain() {
    out_.clear();
    finish_current();
    return block_of(out_, channels_);
}

}  // namespace zaudec
