#include "decoder/layer1.h"

#include <cstring>

#include "decoder/subband_dequantise.h"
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

// One code of a block: its bits and its lane (channel 0's for a joint stereo subband, whose
// channel 1 takes it from there).
struct BlockRead {
    int32_t bits;
    int32_t lane;
};

// Every read of a block in bitstream order, with its bits in all, and the dequantisation of
// the lanes.
struct BlockPlan {
    int32_t count;
    int32_t block_bits;
    BlockRead reads[2 * kSubbands];
    DequantisePlan dequantise;
};

// Reads the bit allocation and the scale factors, and tells per channel whether the largest
// samples they allow could overload the synthesis.
void read_allocation_and_scalefactors(BitCursor& cursor, LayerIData& data, int32_t nch, int32_t bound, bool (&loud)[2]) {
    for (int32_t sb = 0; sb < bound; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) data.allocation[ch][sb] = static_cast<int32_t>(cursor.read(4));
    }
    for (int32_t sb = bound; sb < kSubbands; ++sb) {
        data.allocation[0][sb] = data.allocation[1][sb] = static_cast<int32_t>(cursor.read(4));
    }
    float peak_sum[2] = {0.0f, 0.0f};
    for (int32_t sb = 0; sb < kSubbands; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            const int32_t allocation = data.allocation[ch][sb];
            if (allocation == 0) continue;
            const int32_t index = static_cast<int32_t>(cursor.read(6));
            data.scalefactor[ch][sb] = index;
            peak_sum[ch] += kLayerIPeakTable.peak[allocation + 1] * ScalefactorTable[index];
        }
    }
    for (int32_t ch = 0; ch < 2; ++ch) loud[ch] = may_overload_synthesis(peak_sum[ch]);
}

// The read of channel ch's codes in subband sb (both channels' when joint), and the constants
// of their lanes: step[nb], -offset[nb] and the scale factor; nothing when the allocation is 0.
void plan_read(const LayerIData& data, int32_t ch, int32_t sb, bool joint, BlockPlan& plan) {
    const int32_t allocation = data.allocation[ch][sb];
    if (allocation == 0) return;
    const int32_t nb = allocation + 1;
    const int32_t lane = kSubbands * ch + sb;
    plan.reads[plan.count++] = {nb, lane};
    plan.block_bits += nb;
    const int32_t channels = joint ? 2 : 1;
    for (int32_t c = 0; c < channels; ++c) {
        plan.dequantise.step[lane + kSubbands * c] = kLayerIStepTable[nb];
        plan.dequantise.offset[lane + kSubbands * c] = -kLayerIOffsetTable[nb];
        plan.dequantise.factor[0][lane + kSubbands * c] = ScalefactorTable[data.scalefactor[ch + c][sb]];
    }
}

void plan_frame(const LayerIData& data, int32_t nch, int32_t bound, BlockPlan& plan) {
    plan.count = 0;
    plan.block_bits = 0;
    clear_dequantise_plan(plan.dequantise);
    for (int32_t sb = 0; sb < bound; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) plan_read(data, ch, sb, false, plan);
    }
    for (int32_t sb = bound; sb < kSubbands; ++sb) plan_read(data, 0, sb, nch == 2, plan);
    set_dequantise_runs(plan.dequantise, data.allocation, nch, kSubbands, bound, false);
}

template <Bounds kBounds>
void read_block_from(BitCursor& cursor, const BlockPlan& plan, int32_t (&codes)[kDequantiseLanes]) {
    for (int32_t i = 0; i < plan.count; ++i) {
        codes[plan.reads[i].lane] = static_cast<int32_t>(cursor.read<kBounds>(plan.reads[i].bits));
    }
}

// A block that ends well before the buffer's end is read without the end check.
void read_block(BitCursor& cursor, const BlockPlan& plan, int32_t (&codes)[kDequantiseLanes]) {
    if (cursor.clear_of_end(plan.block_bits)) {
        read_block_from<Bounds::kUnchecked>(cursor, plan, codes);
    } else {
        read_block_from<Bounds::kChecked>(cursor, plan, codes);
    }
}

using BlockSamples = float[1][2][kSubbands];

}  // namespace

int32_t decode_layer1(BitReader* reader, const FrameHeader& header, LayerIData& data, const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    const int32_t header_bound = header.bound;
    const int32_t bound = nch == 1 || header_bound < 0 ? 0 : (header_bound > kSubbands ? kSubbands : header_bound);

    BitCursor cursor = reader->cursor;
    bool loud[2];
    read_allocation_and_scalefactors(cursor, data, nch, bound, loud);
    BlockPlan plan;
    plan_frame(data, nch, bound, plan);
    const DequantiseSlots dequantise = fastest_dequantise();
    const bool rounded_by_the_rule = lanes_round_by_the_rule();
    // Lanes without allocation keep their zero codes, and subbands above the last allocated
    // one of their channel are never written: they stay 0.0 (and 0) for all twelve blocks.
    alignas(16) int32_t codes[kDequantiseLanes] = {};
    alignas(16) BlockSamples samples = {};
    alignas(16) int16_t values[1][2][kSubbands] = {};
    for (int32_t block = 0; block < kBlocks; ++block) {
        read_block(cursor, plan, codes);
        dequantise(plan.dequantise, 0, codes, 1, samples[0][0], values[0][0]);
        if (!rounded_by_the_rule) {
            for (int32_t ch = 0; ch < nch; ++ch) round_subband_slot(samples[0][ch], kSubbands, values[0][ch]);
        }
        // A `loud` channel (one whose samples may overload the synthesis) takes the headroom path.
        output_subband_slots(output, samples, values, 1, kSubbands, loud);
    }
    reader->cursor = cursor;
    // The last block stays in the stream record, its 16-bit values over the start of the
    // samples, channel c from byte 64c.
    std::memcpy(data.sample, samples[0], sizeof samples[0][0] * nch);
    std::memcpy(data.sample, values[0], sizeof values[0][0] * nch);
    return kBlocks * kSubbands;
}

}  // namespace zau
