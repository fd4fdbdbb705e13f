// libmad: frame decoding and synthesis in its fixed point, then rounding to 16 bits.
#include <mad.h>

#include "decoders.h"

namespace zau_bench {

namespace {

// libmad's samples carry MAD_F_FRACBITS fraction bits for 1.0: round to 16 bits and clip.
inline int16_t to_pcm16(mad_fixed_t sample) {
    sample += 1L << (MAD_F_FRACBITS - 16);
    if (sample >= MAD_F_ONE) sample = MAD_F_ONE - 1;
    if (sample < -MAD_F_ONE) sample = -MAD_F_ONE;
    return static_cast<int16_t>(sample >> (MAD_F_FRACBITS + 1 - 16));
}

bool decode_mad(const InputFile& input, PcmBuffer& pcm) {
    pcm.count = 0;
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    // The buffer includes the zero guard bytes, so that the last frame decodes too.
    mad_stream_buffer(&stream, input.bytes.data(), input.bytes.size());
    bool ok = true;
    for (;;) {
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (MAD_RECOVERABLE(stream.error)) continue;
            ok = stream.error == MAD_ERROR_BUFLEN;
            break;
        }
        mad_synth_frame(&synth, &frame);
        const unsigned channels = synth.pcm.channels;
        const unsigned length = synth.pcm.length;
        int16_t* out = pcm.reserve(static_cast<size_t>(channels) * length);
        for (unsigned i = 0; i < length; ++i) {
            for (unsigned ch = 0; ch < channels; ++ch) *out++ = to_pcm16(synth.pcm.samples[ch][i]);
        }
        pcm.count += static_cast<size_t>(channels) * length;
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return ok;
}

}  // namespace

const Decoder mad_decoder = {"libmad", decode_mad};

}  // namespace zau_bench
