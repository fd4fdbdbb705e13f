// Layer III frame decoding: side information, main data through the bit reservoir, then per
// granule scale factors, Huffman values, requantisation with stereo processing, the hybrid
// filterbank and the polyphase synthesis into the frame.
#include "layer3/layer3.h"

#include <cstring>

#include "api/audio_stream.h"
#include "decoder/frame_header.h"
#include "layer3/huffman.h"
#include "layer3/main_data.h"
#include "layer3/requantize.h"
#include "layer3/scalefactors.h"
#include "layer3/side_info.h"
#include "synthesis/hybrid_filterbank.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

// Requantisation, stereo processing and the filterbanks of granule gr, whose scale factors
// and Huffman values have been read.
void synthesize(AudioStream* stream, int32_t gr) {
    const FrameHeader& header = stream->header;
    const int32_t nch = stream->frame.nch;
    if (header.mode == kJointStereo && header.mode_extension != 0) {
        joint_stereo_requantize(stream, gr);
        hybrid_synthesis(stream, gr, 0);
        hybrid_synthesis(stream, gr, 1);
    } else {
        for (int32_t ch = 0; ch < nch; ++ch) {
            requantize_channel(stream, gr, ch);
            hybrid_synthesis(stream, gr, ch);
        }
    }
    synthesize_granule(stream);
    stream->frame.sample_count += kGranuleLines;
}

// A frame whose main data could not be gathered is delivered as silence: its granules run
// through the filterbanks without spectral values, so the tails of earlier frames fade out.
void clear_spectrum(AudioStream* stream, int32_t ch) {
    std::memset(stream->huff_values[ch], 0, sizeof stream->huff_values[ch]);
    stream->nonzero_count[ch] = 0;
}

}  // namespace

int32_t decode_layer3_mpeg1(AudioStream* stream) {
    read_side_info_mpeg1(stream);
    const bool complete = fetch_main_data(stream, main_data_length(stream, 2));
    for (int32_t gr = 0; gr < 2; ++gr) {
        for (int32_t ch = 0; ch < stream->frame.nch; ++ch) {
            if (!complete) {
                clear_spectrum(stream, ch);
                continue;
            }
            read_scalefactors_mpeg1(stream, gr, ch);
            huffman_decode(stream, gr, ch);
        }
        synthesize(stream, gr);
    }
    return 0;
}

int32_t decode_layer3_lsf(AudioStream* stream) {
    read_side_info_lsf(stream);
    const bool complete = fetch_main_data(stream, main_data_length(stream, 1));
    for (int32_t ch = 0; ch < stream->frame.nch; ++ch) {
        if (!complete) {
            clear_spectrum(stream, ch);
            continue;
        }
        read_scalefactors_lsf(stream, ch);
        huffman_decode(stream, 0, ch);
    }
    synthesize(stream, 0);
    return 0;
}

}  // namespace zau
