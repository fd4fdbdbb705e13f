#include "decoder/layer1.h"

#include <cstring>

#include "decoder/subband_output.h"
#include "decoder/tables.h"

namespace zau {

namespace {

constexpr int32_t kBlocks = 12;

// Indexed by the code length nb = allocation + 1: step[nb] = 2 / (2^nb - 1) and
// offset[nb] = (2^nb - 2) / (2^nb - 1), rounded to 14 decimal places. Allocation code 15 is
// invalid; its codes are 16 bits long and entry 16 is 0.0 in both tables, so such a subband
// consumes its 16 bits per sample (the rest of the frame stays aligned) and yields 0.0.
constexpr double kLayerIStepTable[17] = {
    0.0,
    2.0,
    0.66666666666667,
    0.28571428571429,
    0.13333333333333,
    0.06451612903226,
    0.03174603174603,
    0.01574803149606,
    0.00784313725490,
    0.00391389432485,
    0.00195503421310,
    0.00097703957010,
    0.00048840048840,
    0.00024417043096,
    0.00012207776354,
    0.00006103701895,
    0.0,
};
constexpr double kLayerIOffsetTable[17] = {
    0.0,
    0.0,
    0.66666666666667,
    0.85714285714286,
    0.93333333333333,
    0.96774193548387,
    0.98412698412698,
    0.99212598425197,
    0.99607843137255,
    0.99804305283757,
    0.99902248289345,
    0.99951148021495,
    0.99975579975580,
    0.99987791478452,
    0.99993896111823,
    0.99996948149052,
    0.0,
};

// The largest magnitude a code of nb bits gives at scale factor 1: that of its all-ones value
// (an invalid code), 2^nb / (2^nb - 1); 0.0 for nb = 16.
struct PeakTable {
    float peak[17];
};

constexpr PeakTable make_peak_table() {
    PeakTable table{};
    for (int32_t nb = 1; nb < 17; ++nb) {
        table.peak[nb] = static_cast<float>(((1 << nb) - 1) * kLayerIStepTable[nb] - kLayerIOffsetTable[nb]);
    }
    return table;
}

constexpr PeakTable kLayerIPeakTable = make_peak_table();

float dequantise(uint32_t code, int32_t nb, int32_t scalefactor) {
    return static_cast<float>((code * kLayerIStepTable[nb] - kLayerIOffsetTable[nb]) * ScalefactorTable[scalefactor]);
}

// The next sample of channel ch in subband sb, 0.0 when nothing is allocated.
float read_sample(BitReader* reader, const LayerIData& data, int32_t ch, int32_t sb) {
    const int32_t allocation = data.allocation[ch][sb];
    if (allocation == 0) return 0.0f;
    const int32_t nb = allocation + 1;
    return dequantise(bits_get(reader, nb), nb, data.scalefactor[ch][sb]);
}

// Reads the bit allocation and the scale factors, and tells per channel whether the largest
// samples they allow could overload the synthesis.
void read_allocation_and_scalefactors(BitReader* reader, LayerIData& data, int32_t nch, int32_t bound, bool (&loud)[2]) {
    for (int32_t sb = 0; sb < bound; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) data.allocation[ch][sb] = static_cast<int32_t>(bits_get(reader, 4));
    }
    for (int32_t sb = bound; sb < kSubbands; ++sb) {
        data.allocation[0][sb] = data.allocation[1][sb] = static_cast<int32_t>(bits_get(reader, 4));
    }
    float peak_sum[2] = {0.0f, 0.0f};
    for (int32_t sb = 0; sb < kSubbands; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            const int32_t allocation = data.allocation[ch][sb];
            if (allocation == 0) continue;
            const int32_t index = static_cast<int32_t>(bits_get(reader, 6));
            data.scalefactor[ch][sb] = index;
            peak_sum[ch] += kLayerIPeakTable.peak[allocation + 1] * ScalefactorTable[index];
        }
    }
    for (int32_t ch = 0; ch < 2; ++ch) loud[ch] = may_overload_synthesis(peak_sum[ch]);
}

void read_block(BitReader* reader, LayerIData& data, int32_t nch, int32_t bound) {
    for (int32_t sb = 0; sb < bound; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) data.sample[ch][sb] = read_sample(reader, data, ch, sb);
    }
    for (int32_t sb = bound; sb < kSubbands; ++sb) {
        if (nch == 1) {
            data.sample[0][sb] = read_sample(reader, data, 0, sb);
            continue;
        }
        // Joint stereo: one code for both channels, each with its own scale factor.
        const int32_t allocation = data.allocation[0][sb];
        if (allocation == 0) {
            data.sample[0][sb] = data.sample[1][sb] = 0.0f;
            continue;
        }
        const int32_t nb = allocation + 1;
        const uint32_t code = bits_get(reader, nb);
        data.sample[0][sb] = dequantise(code, nb, data.scalefactor[0][sb]);
        data.sample[1][sb] = dequantise(code, nb, data.scalefactor[1][sb]);
    }
}

// Rounds the current block of samples to 16 bits and synthesises it; a `loud` channel (one whose
// samples may overload the synthesis) takes the headroom path.
void output_block(LayerIData& data, const bool (&loud)[2], const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    int16_t values[1][2][kSubbands];
    for (int32_t ch = 0; ch < nch; ++ch) round_subband_slot(data.sample[ch], kSubbands, values[0][ch]);
    output_subband_slots(output, &data.sample, values, 1, kSubbands, loud);
    // The block's 16-bit values replace the start of the sample array, channel c from byte 64c.
    std::memcpy(data.sample, values[0], sizeof values[0][0] * nch);
}

}  // namespace

int32_t decode_layer1(BitReader* reader, const FrameHeader& header, LayerIData& data, const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    const int32_t header_bound = header.bound;
    const int32_t bound = nch == 1 || header_bound < 0 ? 0 : (header_bound > kSubbands ? kSubbands : header_bound);

    bool loud[2];
    read_allocation_and_scalefactors(reader, data, nch, bound, loud);
    for (int32_t block = 0; block < kBlocks; ++block) {
        read_block(reader, data, nch, bound);
        output_block(data, loud, output);
    }
    return kBlocks * kSubbands;
}

}  // namespace zau
