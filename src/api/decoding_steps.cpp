#include "api/decoding_steps.h"

#include "api/audio_stream.h"
#include "api/callback_report.h"
#include "decoder/frame_decoder.h"
#include "decoder/frame_header.h"
#include "decoder/layer1.h"
#include "decoder/layer2.h"
#include "decoder/raw_frame.h"
#include "input/bit_reader.h"
#include "input/escape.h"
#include "input/input_window.h"
#include "layer3/layer3.h"

namespace zau {

namespace {

// The next accepted frame, reported to the user callback: 0, or -14 for one of 2048 bytes or more.
int32_t next_frame(AudioStream* stream) {
    const int32_t found = find_frame(stream->sync, stream->window, stream->frame, stream->header_rate);
    if (found == 0) report_header(stream);
    return found;
}

// The CRC skip and the layer's decoding of the loaded payload into the frame buffer: returns
// the samples per channel.
int32_t decode_payload(AudioStream* stream) {
    FrameHeader& header = stream->sync.header;
    BitReader* reader = stream->bit_reader;
    if (header.protection_bit == 0) bits_get(reader, 16);
    stream->pcm_write_pos = stream->pcm_buffer;
    const SynthesisOutput output{stream->synthesis, stream->stereo_scratch, stream->pcm_write_pos, channels_of_mode(header.mode)};
    switch (header.layer) {
        case kLayerI: return decode_layer1(reader, header, stream->layer1, output);
        case kLayerII: return decode_layer2(reader, header, stream->layer2, output);
        case kLayerIII: {
            const Layer3Frame frame{reader, stream->window, header, stream->layer3, stream->imdct_overlap};
            return is_mpeg1(header) ? decode_layer3_mpeg1(frame, output) : decode_layer3_lsf(frame, output);
        }
        default: return 0;
    }
}

}  // namespace

int32_t decode_frame(AudioStream* stream) {
    return run_armed(stream->window, [stream] {
        const int32_t found = next_frame(stream);
        if (found != 0) return found;
        payload_load(stream->bit_reader, stream->window, frame_payload_bytes(stream->sync.header, stream->window));
        // A Layer III frame whose main data runs the source dry leaves no samples.
        stream->frame.sample_count = 0;
        stream->frame.sample_count = decode_payload(stream);
        return 0;
    });
}

// Every layer delivers the whole frame: its header, CRC, audio and ancillary data.
int32_t decode_raw_frame(AudioStream* stream) {
    return run_armed(stream->window, [stream] {
        const int32_t found = next_frame(stream);
        if (found != 0) return found;
        stream->frame.sample_count = raw_frame_copy(stream->sync.header, stream->bit_reader, stream->window,
                                                    reinterpret_cast<uint8_t*>(stream->pcm_buffer));
        return 0;
    });
}

int32_t decode_and_inspect(AudioStream* stream) {
    const int32_t decoded = decode_frame(stream);
    // The step stays installed when a later null callback was refused with -14.
    report_decoded(stream);
    return decoded;
}

}  // namespace zau
