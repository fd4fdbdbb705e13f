/*
 * Converts frames with libsoxr, collecting everything one call yields in a single buffer that the
 * returned block points into. The resampler is made when a frame arrives with a rate other than
 * the current one, and is flushed when the rate changes again or at the end. The channel count
 * must stay the same throughout.
 */
#include "soxr_converter.h"

#include <soxr.h>

#include "input_stream.h"

namespace zaudec {

namespace {

// Output room per call, in samples per channel.
constexpr size_t kChunk = 4096;

DecodeError conversion_error(soxr_error_t error) { return DecodeError(std::string("sample-rate conversion failed: ") + error); }

}  // namespace

SoxrConverter::~SoxrConverter() { soxr_delete(soxr_); }

void SoxrConverter::start(int32_t input_rate) {
    const soxr_io_spec_t io = [] {
        soxr_io_spec_t spec = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        // The output is plain rounded 16-bit, without the noise libsoxr would otherwise add.
        spec.flags |= SOXR_NO_DITHER;
        return spec;
    }();
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(input_rate, rate_, static_cast<unsigned>(channels_), &error, &io, &quality, &runtime);
    if (!soxr_) throw conversion_error(error);
    input_rate_ = input_rate;
}

void SoxrConverter::process(const int16_t* input, size_t count) {
    size_t used_total = 0;
    for (;;) {
        // Grows the buffer behind what earlier passes made, so the output pointer has to be formed
        // anew after it. An input yielding 10000 samples per channel takes passes of 4096, 4096
        // and 1808, and the short one ends the loop.
        out_.resize((out_frames_ + kChunk) * static_cast<size_t>(channels_));
        size_t used = 0, made = 0;
        // A null input tells libsoxr that the signal has ended, and makes it give out what it
        // holds.
        const int16_t* from = input ? input + used_total * static_cast<size_t>(channels_) : nullptr;
        const soxr_error_t error =
            soxr_process(soxr_, from, count - used_total, &used, out_.data() + out_frames_ * static_cast<size_t>(channels_), kChunk, &made);
        if (error) throw conversion_error(error);
        used_total += used;
        out_frames_ += made;
        // Done when nothing more comes, or when all input is taken and the output had room to
        // spare (at the end of the input, only the first).
        if (used == 0 && made == 0) return;
        if (input && used_total == count && made < kChunk) return;
    }
}

void SoxrConverter::finish_current() {
    if (!soxr_) return;
    process(nullptr, 0);
    soxr_delete(soxr_);
    soxr_ = nullptr;
}

PcmBlock SoxrConverter::convert(AudioFrame* frame) {
    if (frame->nch != channels_) throw DecodeError("sample-rate conversion failed: the channel count changed");
    out_frames_ = 0;
    if (frame->sampling_rate != input_rate_) {
        // Runs after out_frames_ is reset and before the new start, so the old resampler's tail
        // comes first in the same block as this frame's samples.
        finish_current();
        start(frame->sampling_rate);
    }
    process(frame->pcm, static_cast<size_t>(frame->sample_count));
    return PcmBlock{out_.data(), static_cast<int32_t>(out_frames_)};
}

PcmBlock SoxrConverter::drain() {
    // Reset even if no resampler exists, in which case the block has 0 frames.
    out_frames_ = 0;
    finish_current();
    return PcmBlock{out_.data(), static_cast<int32_t>(out_frames_)};
}

}  // namespace zaudec
