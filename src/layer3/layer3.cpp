/*
 * Turns one Layer III frame into output samples, granule by granule. Side information is read
 * first, because it gives the main data length and the reservoir offset that the fetch needs. The
 * stages then hand over through the shared Layer3Channels: Huffman values to spectrum to subband
 * samples. Scale factors and Huffman values come from one bit reader in stream order, so their
 * reads cannot be reordered.
 */
#include "layer3/layer3.h"

#include <cstring>

#include "decoder/frame_header.h"
#include "layer3/huffman.h"
#include "layer3/main_data.h"
#include "layer3/requantize.h"
#include "layer3/scalefactors.h"
#include "layer3/side_info.h"
#include "synthesis/hybrid_filterbank.h"

namespace zau {

namespace {

// Needs xr and subband_count of this granule, so requantisation of the channel must come first.
void filter_channel(const Layer3Frame& frame, SynthesisRing& ring, int32_t gr, int32_t ch) {
    Layer3Channels& c = frame.channels;
    const HybridChannel channel{c.xr[ch], frame.imdct_overlap[ch], c.hybrid_out[ch], c.subband_count[ch],
                                c.prev_subband_count[ch]};
    hybrid_synthesis(c.side_info, gr, ch, channel, ring);
}

// Requantisation, stereo processing and the filterbanks of granule gr, whose scale factors
// and Huffman values have been read.
void synthesize(const Layer3Frame& frame, const SynthesisOutput& output, int32_t gr) {
    const FrameHeader& header = frame.header;
    Layer3Channels& c = frame.channels;
    // With mode_extension 0 neither mid/side nor intensity applies, so the channels are
    // requantised separately, each by its own block type.
    if (header.mode == kJointStereo && header.mode_extension != 0) {
        joint_stereo_requantize(header, c, gr);
        filter_channel(frame, output.ring, gr, 0);
        filter_channel(frame, output.ring, gr, 1);
    } else {
        for (int32_t ch = 0; ch < output.nch; ++ch) {
            requantize_channel(header, c, gr, ch);
            filter_channel(frame, output.ring, gr, ch);
        }
    }
    // The rows of hybrid_out are contiguous, so slot t of a channel starts kSubbands * t values
    // after the pointer given here.
    const SubbandSlots slots{kSlotsPerGranule,
                             {c.hybrid_out[0][0], c.hybrid_out[1][0]},
                             {kSubbands, kSubbands},
                             {c.subband_count[0], c.subband_count[1]}};
    synthesize_subbands(output, slots);
}

// A frame whose main data could not be gathered is delivered as silence: its granules run
// through the filterbanks without spectral values, so the tails of earlier frames fade out.
void clear_spectrum(Layer3Channels& c, int32_t ch) {
    // The operand is an array row, not a pointer, so sizeof covers all kGranuleLines values.
    std::memset(c.huff_values[ch], 0, sizeof c.huff_values[ch]);
    c.nonzero_count[ch] = 0;
}

}  // namespace

int32_t decode_layer3_mpeg1(const Layer3Frame& frame, const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    SideInfo& si = frame.channels.side_info;
    read_side_info_mpeg1(frame.reader, frame.window->history, frame.header, nch, si);
    // Even when this returns false, the current frame's own bytes beyond the reservoir part have
    // been taken from the window.
    const bool complete = fetch_main_data(frame.reader, frame.window, main_data_length(si, nch, 2));
    for (int32_t gr = 0; gr < 2; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            // The reader is left untouched here; the next fetch rewinds it. Scale factors keep
            // their old contents, which only multiply zeros.
            if (!complete) {
                clear_spectrum(frame.channels, ch);
                continue;
            }
            read_scalefactors_mpeg1(frame.reader, si, gr, ch);
            huffman_decode(frame.reader, frame.header, nch, frame.channels, gr, ch);
        }
        synthesize(frame, output, gr);
    }
    return 2 * kGranuleLines;
}

// LSF frames carry one granule, hence granule index 0 throughout and half the MPEG-1 sample count:
// 576 instead of 1152 per channel.
int32_t decode_layer3_lsf(const Layer3Frame& frame, const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    SideInfo& si = frame.channels.side_info;
    read_side_info_lsf(frame.reader, frame.window->history, frame.header, nch, si);
    const bool complete = fetch_main_data(frame.reader, frame.window, main_data_length(si, nch, 1));
    for (int32_t ch = 0; ch < nch; ++ch) {
        if (!complete) {
            clear_spectrum(frame.channels, ch);
            continue;
        }
        read_scalefactors_lsf(frame.reader, frame.header, si, ch);
        huffman_decode(frame.reader, frame.header, nch, frame.channels, 0, ch);
    }
    synthesize(frame, output, 0);
    return kGranuleLines;
}

}  // namespace zau
