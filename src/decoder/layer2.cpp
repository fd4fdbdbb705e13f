#include "decoder/layer2.h"

#include <cstring>

#include "decoder/frame_header.h"
#include "decoder/layer2_tables.h"
#include "decoder/subband_dequantise.h"
#include "decoder/subband_output.h"
#include "decoder/tables.h"

namespace zau {

namespace {

constexpr int32_t kGranules = 12;
constexpr int32_t kParts = 3;

// The three steps 2q - n + 1 of every code of an n-level grouped class (n = 3, 5, 9) that its
// field can hold: q_k = (code / n^k) mod n, so that invalid codes stay in range too.
struct GroupSteps {
    int8_t steps[1024][kParts];
};

constexpr GroupSteps make_group_steps(int32_t levels, int32_t codes) {
    GroupSteps table{};
    for (int32_t code = 0; code < codes; ++code) {
        int32_t group = code;
        for (int32_t k = 0; k < kParts; ++k) {
            table.steps[code][k] = static_cast<int8_t>(2 * (group % levels) - levels + 1);
            group /= levels;
        }
    }
    return table;
}

constexpr GroupSteps kGroupSteps3 = make_group_steps(3, 32);
constexpr GroupSteps kGroupSteps5 = make_group_steps(5, 128);
constexpr GroupSteps kGroupSteps9 = make_group_steps(9, 1024);

// How the codes of one subband's three samples are laid out: one grouped code, three plain
// codes in one field of at most 32 bits, or the first two in one field and the third alone.
enum class CodeForm : uint8_t { kGroup, kThreeInOne, kTwoThenOne };
constexpr int32_t kForms = 3;

// A granule's codes for the dequantisation, part k's in codes[k], lane 32 ch + sb: plain codes
// as read, grouped ones as their steps (2q - n + 1).
using GranuleCodes = int32_t[kParts][kDequantiseLanes];

// One read of a granule, fixed for the frame by the allocation: where its codes start in the
// granule, the bits of one code, and the lane they go to (channel 0's for a joint stereo
// subband, whose channel 1 takes them from there).
struct SampleRead {
    uint32_t offset;
    int32_t bits;
    int32_t lane;
    const GroupSteps* group;  // of a grouped form
};

// Every read of a granule, by form: as each has its own place in the granule, they need not
// follow the bitstream's order, and each form's run is read without a test of the form. Also
// the dequantisation of the lanes; and per part and channel, the sum of the largest sample
// magnitudes its codes allow, and whether that sum may overload the synthesis.
struct FramePlan {
    int32_t count[kForms];
    int32_t granule_bits;
    SampleRead reads[kForms][2 * kSubbands];
    DequantisePlan dequantise;
    float peak_sum[kParts][2];
    bool loud[kParts][2];
};

inline void store_codes(GranuleCodes& codes, int32_t lane, int32_t first, int32_t second, int32_t third) {
    codes[0][lane] = first;
    codes[1][lane] = second;
    codes[2][lane] = third;
}

// The reads of one form of the granule that starts at bit `start`.
template <CodeForm kForm, Bounds kBounds>
void read_form(const BitCursor& cursor, uint32_t start, const FramePlan& plan, GranuleCodes& codes) {
    const SampleRead* reads = plan.reads[static_cast<int32_t>(kForm)];
    const int32_t count = plan.count[static_cast<int32_t>(kForm)];
    for (int32_t i = 0; i < count; ++i) {
        const SampleRead& read = reads[i];
        const uint32_t at = start + read.offset;
        const int32_t bits = read.bits;
        if constexpr (kForm == CodeForm::kGroup) {
            const int8_t* steps = read.group->steps[cursor.peek_at<kBounds>(at, bits)];
            store_codes(codes, read.lane, steps[0], steps[1], steps[2]);
        } else {
            const uint32_t mask = (uint32_t{1} << bits) - 1u;
            if constexpr (kForm == CodeForm::kThreeInOne) {
                const uint32_t field = cursor.peek_at<kBounds>(at, 3 * bits);
                store_codes(codes, read.lane, static_cast<int32_t>(field >> (2 * bits)), static_cast<int32_t>((field >> bits) & mask),
                            static_cast<int32_t>(field & mask));
            } else {
                const uint32_t field = cursor.peek_at<kBounds>(at, 2 * bits);
                store_codes(codes, read.lane, static_cast<int32_t>(field >> bits), static_cast<int32_t>(field & mask),
                            static_cast<int32_t>(cursor.peek_at<kBounds>(at + 2 * bits, bits)));
            }
        }
    }
}

template <Bounds kBounds>
void read_granule_at(const BitCursor& cursor, uint32_t start, const FramePlan& plan, GranuleCodes& codes) {
    read_form<CodeForm::kGroup, kBounds>(cursor, start, plan, codes);
    read_form<CodeForm::kThreeInOne, kBounds>(cursor, start, plan, codes);
    read_form<CodeForm::kTwoThenOne, kBounds>(cursor, start, plan, codes);
}

// Quantisation classes in QuantClassTable's row order: the grouped ones, and the step
// t = 2 / (n + 1) of plain codes of n steps.
constexpr int32_t kClasses = kQuantClasses;

constexpr bool class_grouped(int32_t quant_class) { return levels_grouped(kQuantClassLevels[quant_class]); }

struct ClassSteps {
    double step[kClasses];
};

constexpr ClassSteps make_class_steps() {
    ClassSteps steps{};
    for (int32_t c = 0; c < kClasses; ++c) steps.step[c] = 2.0 / (kQuantClassLevels[c] + 1);
    return steps;
}

constexpr ClassSteps kClassSteps = make_class_steps();

// How every class's codes are read, for the reads of the frame to copy: all but the offset and
// the lane.
struct ClassReads {
    SampleRead read[kClasses];
    CodeForm form[kClasses];
    int32_t granule_bits[kClasses];  // of one read
};

constexpr ClassReads make_class_reads() {
    ClassReads reads{};
    for (int32_t c = 0; c < kClasses; ++c) {
        const int32_t levels = kQuantClassLevels[c];
        SampleRead& read = reads.read[c];
        read.bits = levels_sample_bits(levels);
        if (class_grouped(c)) {
            reads.form[c] = CodeForm::kGroup;
            read.group = levels == 3 ? &kGroupSteps3 : (levels == 5 ? &kGroupSteps5 : &kGroupSteps9);
            reads.granule_bits[c] = read.bits;
        } else {
            reads.form[c] = 3 * read.bits <= 32 ? CodeForm::kThreeInOne : CodeForm::kTwoThenOne;
            read.group = nullptr;
            reads.granule_bits[c] = 3 * read.bits;
        }
    }
    return reads;
}

constexpr ClassReads kClassReads = make_class_reads();

// The factor that scales the steps, per class and scale factor index: scalefactor / n for grouped
// codes, scalefactor x C else, rounded to single precision; and the largest sample magnitude a
// code gives there: the factor times n - 1 in a group, times the all-ones code's step value
// (at least |D - 1|) else.
struct StepFactors {
    float factor[kClasses][64];
    float peak[kClasses][64];
};

StepFactors LayerIIStepFactors;

uint32_t allocation_entry(const AllocationLayout& layout, const LayerIIData& data, int32_t ch, int32_t sb) {
    return layout.classes[sb]->entries[data.allocation[ch][sb]];
}

void read_allocation(BitCursor& cursor, const AllocationLayout& layout, LayerIIData& data, int32_t nch, int32_t bound) {
    for (int32_t sb = 0; sb < bound; ++sb) {
        const int32_t nbal = class_nbal(*layout.classes[sb]);
        for (int32_t ch = 0; ch < nch; ++ch) data.allocation[ch][sb] = static_cast<int32_t>(cursor.read(nbal));
    }
    for (int32_t sb = bound; sb < layout.sblimit; ++sb) {
        data.allocation[0][sb] = data.allocation[1][sb] = static_cast<int32_t>(cursor.read(class_nbal(*layout.classes[sb])));
    }
}

void read_scalefactors(BitCursor& cursor, int32_t sblimit, LayerIIData& data, int32_t nch) {
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (data.allocation[ch][sb] != 0) data.scfsi[ch][sb] = static_cast<int32_t>(cursor.read(2));
        }
    }
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            int32_t part[kParts] = {0, 0, 0};
            if (data.allocation[ch][sb] != 0) {
                switch (data.scfsi[ch][sb]) {
                    case 0: {
                        const uint32_t fields = cursor.read(18);
                        part[0] = (fields >> 12) & 63;
                        part[1] = (fields >> 6) & 63;
                        part[2] = fields & 63;
                        break;
                    }
                    case 1: {
                        const uint32_t fields = cursor.read(12);
                        part[0] = part[1] = (fields >> 6) & 63;
                        part[2] = fields & 63;
                        break;
                    }
                    case 2: part[0] = part[1] = part[2] = static_cast<int32_t>(cursor.read(6)); break;
                    default: {
                        const uint32_t fields = cursor.read(12);
                        part[0] = (fields >> 6) & 63;
                        part[1] = part[2] = fields & 63;
                        break;
                    }
                }
            }
            for (int32_t k = 0; k < kParts; ++k) data.scalefactor[k][ch][sb] = part[k];
        }
    }
}

// Adds the read of subband sb's codes for channel ch (both channels when joint) and the
// constants of its lanes; nothing when its allocation is 0, as its lanes keep zeros.
// Grouped codes arrive as their steps: step 1, offset 0, factor scalefactor / n.
inline void plan_read(const AllocationLayout& layout, const LayerIIData& data, const StepFactors& factors, int32_t ch, int32_t sb,
                      bool joint, FramePlan& plan) {
    if (data.allocation[ch][sb] == 0) return;
    const uint32_t entry = allocation_entry(layout, data, ch, sb);
    const int32_t quant_class = entry_quant_class(entry);
    const bool grouped = entry_grouped(entry);
    const int32_t form = static_cast<int32_t>(kClassReads.form[quant_class]);
    SampleRead& read = plan.reads[form][plan.count[form]++];
    read = kClassReads.read[quant_class];
    read.offset = static_cast<uint32_t>(plan.granule_bits);
    read.lane = kSubbands * ch + sb;
    plan.granule_bits += kClassReads.granule_bits[quant_class];
    const int32_t channels = joint ? 2 : 1;
    for (int32_t c = 0; c < channels; ++c) {
        const int32_t lane = read.lane + kSubbands * c;
        plan.dequantise.step[lane] = grouped ? 1.0 : kClassSteps.step[quant_class];
        plan.dequantise.offset[lane] = grouped ? 0.0 : QuantClassTable[quant_class].d_minus_one;
#pragma GCC unroll 3
        for (int32_t k = 0; k < kParts; ++k) {
            const int32_t index = data.scalefactor[k][ch + c][sb];
            plan.dequantise.factor[k][lane] = factors.factor[quant_class][index];
            plan.peak_sum[k][ch + c] += factors.peak[quant_class][index];
        }
    }
}

void plan_frame(const AllocationLayout& layout, const LayerIIData& data, int32_t nch, int32_t bound, FramePlan& plan) {
    const StepFactors& factors = LayerIIStepFactors;
    std::memset(plan.count, 0, sizeof plan.count);
    plan.granule_bits = 0;
    clear_dequantise_plan(plan.dequantise);
    std::memset(plan.peak_sum, 0, sizeof plan.peak_sum);
    for (int32_t sb = 0; sb < bound; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) plan_read(layout, data, factors, ch, sb, false, plan);
    }
    for (int32_t sb = bound; sb < layout.sblimit; ++sb) plan_read(layout, data, factors, 0, sb, nch == 2, plan);
    set_dequantise_runs(plan.dequantise, data.allocation, nch, layout.sblimit, bound, true);
    for (int32_t k = 0; k < kParts; ++k) {
        for (int32_t ch = 0; ch < 2; ++ch) plan.loud[k][ch] = may_overload_synthesis(plan.peak_sum[k][ch]);
    }
}

// Reads the codes of the granule that starts at bit `start` where they stand, without the end
// check when the frame's codes end well before the buffer's end.
void read_granule(const BitCursor& cursor, uint32_t start, bool clear_of_end, const FramePlan& plan, GranuleCodes& codes) {
    if (clear_of_end) {
        read_granule_at<Bounds::kUnchecked>(cursor, start, plan, codes);
    } else {
        read_granule_at<Bounds::kChecked>(cursor, start, plan, codes);
    }
}

using GranuleSamples = float[kParts][2][kSubbands];

// Rounds the granule to 16-bit values by the rule, where the dequantisation's own rounding does
// not follow it; stereo rounds the whole granule at once.
void round_granule(const GranuleSamples& samples, int32_t nch, int16_t (&values)[kParts][2][kSubbands]) {
    if (nch == 2) {
        round_subband_values(reinterpret_cast<const float*>(&samples), kParts * 2 * kSubbands,
                             reinterpret_cast<int16_t*>(&values));
    } else {
        for (int32_t k = 0; k < kParts; ++k) round_subband_values(samples[k][0], kSubbands, values[k][0]);
    }
}

// Leaves the last granule in the stream record: its samples below sblimit, then from the start
// its 16-bit values (part k, channel c from byte 128k + 64c), each written over floats
// already rounded.
void keep_last_granule(LayerIIData& data, const GranuleSamples& samples, int32_t nch, int32_t sblimit,
                       const int16_t (&values)[kParts][2][kSubbands]) {
    for (int32_t k = 0; k < kParts; ++k) {
        for (int32_t ch = 0; ch < nch; ++ch) std::memcpy(data.sample[k][ch], samples[k][ch], sizeof(float) * sblimit);
    }
    unsigned char* image = reinterpret_cast<unsigned char*>(data.sample);
    for (int32_t k = 0; k < kParts; ++k) {
        for (int32_t ch = 0; ch < nch; ++ch) std::memcpy(image + 128 * k + 64 * ch, values[k][ch], sizeof values[k][ch]);
    }
}

}  // namespace

void build_layer2_step_factors() {
    for (int32_t c = 0; c < kClasses; ++c) {
        const int32_t levels = kQuantClassLevels[c];
        // The all-ones code of a plain class: v = 2^bits - 1, one more than the last valid code.
        const double peak_step = class_grouped(c) ? levels - 1 : levels * kClassSteps.step[c] + QuantClassTable[c].d_minus_one;
        for (int32_t i = 0; i < 64; ++i) {
            const double scalefactor = ScalefactorTable[i];
            const float factor = class_grouped(c) ? static_cast<float>(scalefactor / levels)
                                                  : static_cast<float>(scalefactor * QuantClassTable[c].c);
            LayerIIStepFactors.factor[c][i] = factor;
            LayerIIStepFactors.peak[c][i] = static_cast<float>(factor * peak_step);
        }
    }
}

int32_t decode_layer2(BitReader* reader, FrameHeader& header, LayerIIData& data, const SynthesisOutput& output) {
    const int32_t nch = output.nch;
    const AllocationLayout& layout =
        select_allocation_layout(header.id, header_bitrate(header.version_id, header.layer, header.bitrate_index), nch,
                                 header_sampling_rate(header.version_id, header.sampling_frequency));
    const int32_t sblimit = layout.sblimit;
    if (header.bound > sblimit) header.bound = sblimit;
    const int32_t bound = nch == 1 || header.bound < 0 ? 0 : header.bound;

    BitCursor cursor = reader->cursor;
    read_allocation(cursor, layout, data, nch, bound);
    read_scalefactors(cursor, sblimit, data, nch);
    FramePlan plan;
    plan_frame(layout, data, nch, bound, plan);
    const DequantiseSlots dequantise = fastest_dequantise();
    const bool rounded_by_the_rule = lanes_round_by_the_rule();
    // Lanes without allocation keep their zero codes, and subbands above the last allocated
    // one of their channel are never written: they stay 0.0 (and 0) for all twelve granules.
    const int32_t start = cursor.position();
    const bool clear_of_end = cursor.clear_of_end(kGranules * plan.granule_bits);
    alignas(16) GranuleCodes codes = {};
    alignas(16) GranuleSamples samples = {};
    alignas(16) int16_t values[kParts][2][kSubbands] = {};
    for (int32_t granule = 0; granule < kGranules; ++granule) {
        const int32_t part = granule / 4;
        read_granule(cursor, static_cast<uint32_t>(start + granule * plan.granule_bits), clear_of_end, plan, codes);
        dequantise(plan.dequantise, part, codes[0], kParts, samples[0][0], values[0][0]);
        if (!rounded_by_the_rule) round_granule(samples, nch, values);
        const bool loud[2] = {plan.loud[part][0], plan.loud[part][1]};
        output_subband_slots(output, samples, values, kParts, sblimit, loud);
    }
    cursor.skip(kGranules * plan.granule_bits);
    reader->cursor = cursor;
    keep_last_granule(data, samples, nch, sblimit, values);
    return kGranules * kParts * kSubbands;
}

}  // namespace zau
