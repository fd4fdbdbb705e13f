// Layers I and II: allocations (and Layer II scfsi), which the CRC covers, then scale factors
// and sample codes.
#include "stream_writer/layer12_writer.h"

#include <algorithm>

namespace zau_test {

namespace {

// From the bound on, both channels share one allocation and one set of codes, so these are written
// once.
int32_t coded_channels(const FrameSpec& header, int32_t subband) {
    return subband < subband_bound(header) ? header.channels() : 1;
}

// Above the bound only channel 0's entry is written, so it also decides for channel 1.
int32_t allocation_of(const FrameDescription& frame, int32_t ch, int32_t subband) {
    return frame.layer12.allocation[subband < subband_bound(frame.header) ? ch : 0][subband];
}

// Layer II scale factor parts written per scfsi: all three, parts 0 and 2, part 0, parts 0 and 1.
constexpr int32_t kScfsiParts[4][3] = {{0, 1, 2}, {0, 2, -1}, {0, -1, -1}, {0, 1, -1}};

void write_layer1(const FrameDescription& frame, BitWriter& protected_bits, BitWriter& rest) {
    const FrameSpec& h = frame.header;
    const Layer12Frame& f = frame.layer12;
    for (int32_t sb = 0; sb < 32; ++sb) {
        for (int32_t ch = 0; ch < coded_channels(h, sb); ++ch) protected_bits.put(f.allocation[ch][sb], 4);
    }
    for (int32_t sb = 0; sb < 32; ++sb) {
        // Goes over all channels even above the bound: shared samples still have a scale factor
        // for each channel.
        for (int32_t ch = 0; ch < h.channels(); ++ch) {
            if (allocation_of(frame, ch, sb)) rest.put(f.scalefactor[ch][sb][0], 6);
        }
    }
    for (int32_t s = 0; s < 12; ++s) {
        for (int32_t sb = 0; sb < 32; ++sb) {
            for (int32_t ch = 0; ch < coded_channels(h, sb); ++ch) {
                const int32_t allocation = f.allocation[ch][sb];
                // Allocation n stands for codes of n + 1 bits, so 1 gives 2 bits and 14 gives 15.
                if (allocation) rest.put(f.codes[ch][sb][s], allocation + 1);
            }
        }
    }
}

void write_layer2(const FrameDescription& frame, BitWriter& protected_bits, BitWriter& rest) {
    const FrameSpec& h = frame.header;
    const Layer12Frame& f = frame.layer12;
    const int32_t sblimit = layer2_sblimit(h);
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < coded_channels(h, sb); ++ch) {
            protected_bits.put(f.allocation[ch][sb], layer2_allocation_bits(h, sb));
        }
    }
    // Follows the complete allocations, since a reader must know which subbands carry samples
    // before it can tell whose scfsi comes next.
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < h.channels(); ++ch) {
            if (allocation_of(frame, ch, sb)) protected_bits.put(f.scfsi[ch][sb], 2);
        }
    }
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < h.channels(); ++ch) {
            if (!allocation_of(frame, ch, sb)) continue;
            // The mask keeps the index within the four rows, and -1 entries write nothing. An
            // scfsi of 1 writes parts 0 and 2, 12 bits, and 2 writes part 0 alone, 6 bits.
            for (const int32_t part : kScfsiParts[f.scfsi[ch][sb] & 3]) {
                if (part >= 0) rest.put(f.scalefactor[ch][sb][part], 6);
            }
        }
    }
    for (int32_t group = 0; group < 12; ++group) {
        for (int32_t sb = 0; sb < sblimit; ++sb) {
            for (int32_t ch = 0; ch < coded_channels(h, sb); ++ch) {
                const int32_t allocation = f.allocation[ch][sb];
                if (!allocation) continue;
                const Layer2Quantizer q = layer2_quantizer(h, sb, allocation);
                // A grouped quantizer packs three samples into one code, taken from the first of
                // the three places. In group 4 that is codes[12], while an ungrouped one writes
                // codes[12] to codes[14].
                for (int32_t i = 0; i < (q.grouped ? 1 : 3); ++i) rest.put(f.codes[ch][sb][3 * group + i], q.code_bits);
            }
        }
    }
}

}  // namespace

void write_layer12_payload(const FrameDescription& frame, BitWriter& protected_bits, BitWriter& rest) {
    if (frame.header.layer == zau::kLayerI) {
        write_layer1(frame, protected_bits, rest);
    } else {
        write_layer2(frame, protected_bits, rest);
    }
}

// Runs the real writer into scratch buffers and counts the bits, so the size follows any change to
// the format code above.
int32_t layer12_payload_bits(const FrameDescription& frame) {
    BitWriter protected_bits;
    BitWriter rest;
    write_layer12_payload(frame, protected_bits, rest);
    return protected_bits.size() + rest.size();
}

}  // namespace zau_test
