// Layer II: allocation table selection, bit allocation, scale factor selection and scale
// factors, then twelve granules of three samples per subband and channel, dequantised in
// floating point and synthesised three slots at a time.
#include "decoder/layer2.h"

#include <cstring>

#include "api/audio_stream.h"
#include "decoder/layer2_tables.h"
#include "decoder/subband_output.h"
#include "decoder/tables.h"
#include "input/bit_reader.h"

namespace zau {

namespace {

constexpr int32_t kGranules = 12;
constexpr int32_t kParts = 3;

// How a frame codes the samples of one channel in one subband, fixed by its allocation and
// scale factors: the allocation entry (0 where nothing is allocated), for plain codes the step
// and offset that turn a code into (v x t + (D - 1)), and per part the factor that scales it.
struct SubbandCoding {
    uint32_t entry;
    double step;
    double d_minus_one;
    double factor[kParts];
};

struct FrameCoding {
    SubbandCoding subband[2][kSubbands];
};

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

// The three samples of one subband before scaling: (v x t + (D - 1)) for plain codes,
// (2q - n + 1) for grouped ones.
struct Steps {
    double value[kParts];
};

inline Steps read_steps(BitReader* reader, const SubbandCoding& coding) {
    Steps steps;
    const uint32_t entry = coding.entry;
    const int32_t bits = entry_sample_bits(entry);
    if (entry_grouped(entry)) {
        const int32_t levels = entry_levels(entry);
        const GroupSteps& table = levels == 3 ? kGroupSteps3 : (levels == 5 ? kGroupSteps5 : kGroupSteps9);
        const int8_t* group = table.steps[bits_get(reader, bits)];
        #pragma GCC unroll 3
        for (int32_t k = 0; k < kParts; ++k) steps.value[k] = group[k];
        return steps;
    }
    // The three codes follow one another: read together as far as 32 bits hold them.
    const uint32_t mask = (uint32_t{1} << bits) - 1u;
    uint32_t codes[kParts];
    if (3 * bits <= 32) {
        const uint32_t all = bits_get(reader, 3 * bits);
        codes[0] = all >> (2 * bits);
        codes[1] = (all >> bits) & mask;
        codes[2] = all & mask;
    } else {
        const uint32_t first_two = bits_get(reader, 2 * bits);
        codes[0] = first_two >> bits;
        codes[1] = first_two & mask;
        codes[2] = bits_get(reader, bits);
    }
    #pragma GCC unroll 3
    for (int32_t k = 0; k < kParts; ++k) steps.value[k] = codes[k] * coding.step + coding.d_minus_one;
    return steps;
}

// The factor that scales the steps: scalefactor / n for grouped codes, scalefactor x C else.
float step_factor(uint32_t entry, int32_t scalefactor_index) {
    const double scalefactor = ScalefactorTable[scalefactor_index];
    if (entry_grouped(entry)) return static_cast<float>(scalefactor / entry_levels(entry));
    return static_cast<float>(scalefactor * QuantClassTable[entry_quant_class(entry)].c);
}

uint32_t allocation_entry(const AllocationLayout& layout, const LayerIIData& data, int32_t ch, int32_t sb) {
    return layout.classes[sb]->entries[data.allocation[ch][sb]];
}

void read_allocation(BitReader* reader, const AllocationLayout& layout, LayerIIData& data, int32_t nch, int32_t bound) {
    for (int32_t sb = 0; sb < bound; ++sb) {
        const int32_t nbal = class_nbal(*layout.classes[sb]);
        for (int32_t ch = 0; ch < nch; ++ch) data.allocation[ch][sb] = static_cast<int32_t>(bits_get(reader, nbal));
    }
    for (int32_t sb = bound; sb < layout.sblimit; ++sb) {
        data.allocation[0][sb] = data.allocation[1][sb] =
            static_cast<int32_t>(bits_get(reader, class_nbal(*layout.classes[sb])));
    }
}

void read_scalefactors(BitReader* reader, int32_t sblimit, LayerIIData& data, int32_t nch) {
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (data.allocation[ch][sb] != 0) data.scfsi[ch][sb] = static_cast<int32_t>(bits_get(reader, 2));
        }
    }
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            int32_t part[kParts] = {0, 0, 0};
            if (data.allocation[ch][sb] != 0) {
                switch (data.scfsi[ch][sb]) {
                    case 0: {
                        const uint32_t fields = bits_get(reader, 18);
                        part[0] = (fields >> 12) & 63;
                        part[1] = (fields >> 6) & 63;
                        part[2] = fields & 63;
                        break;
                    }
                    case 1: {
                        const uint32_t fields = bits_get(reader, 12);
                        part[0] = part[1] = (fields >> 6) & 63;
                        part[2] = fields & 63;
                        break;
                    }
                    case 2: part[0] = part[1] = part[2] = static_cast<int32_t>(bits_get(reader, 6)); break;
                    default: {
                        const uint32_t fields = bits_get(reader, 12);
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

void plan_frame_coding(const AllocationLayout& layout, const LayerIIData& data, int32_t nch, FrameCoding& coding) {
    for (int32_t ch = 0; ch < nch; ++ch) {
        for (int32_t sb = 0; sb < layout.sblimit; ++sb) {
            SubbandCoding& c = coding.subband[ch][sb];
            c.entry = data.allocation[ch][sb] == 0 ? 0 : allocation_entry(layout, data, ch, sb);
            if (c.entry == 0) continue;
            c.step = 2.0 / (entry_levels(c.entry) + 1);
            c.d_minus_one = QuantClassTable[entry_quant_class(c.entry)].d_minus_one;
            for (int32_t k = 0; k < kParts; ++k) c.factor[k] = step_factor(c.entry, data.scalefactor[k][ch][sb]);
        }
    }
}

// Three samples of one channel and subband: codes of their own.
void read_subband(BitReader* reader, const SubbandCoding& coding, LayerIIData& data, int32_t ch, int32_t sb,
                  int32_t part) {
    if (coding.entry == 0) {
        #pragma GCC unroll 3
        for (int32_t k = 0; k < kParts; ++k) data.sample[k][ch][sb] = 0.0f;
        return;
    }
    const Steps steps = read_steps(reader, coding);
    const double factor = coding.factor[part];
    #pragma GCC unroll 3
    for (int32_t k = 0; k < kParts; ++k) data.sample[k][ch][sb] = static_cast<float>(steps.value[k] * factor);
}

// Joint stereo: one set of codes for both channels, each scaled by its own scale factor.
// Channel 0 takes the steps rounded to single precision first, channel 1 takes them as they
// are.
void read_joint_subband(BitReader* reader, const FrameCoding& coding, LayerIIData& data, int32_t sb, int32_t part) {
    const SubbandCoding& left = coding.subband[0][sb];
    if (left.entry == 0) {
        #pragma GCC unroll 3
        for (int32_t k = 0; k < kParts; ++k) data.sample[k][0][sb] = data.sample[k][1][sb] = 0.0f;
        return;
    }
    const Steps steps = read_steps(reader, left);
    const double factor0 = left.factor[part];
    const double factor1 = coding.subband[1][sb].factor[part];
    #pragma GCC unroll 3
    for (int32_t k = 0; k < kParts; ++k) {
        data.sample[k][0][sb] = static_cast<float>(static_cast<float>(steps.value[k]) * factor0);
        data.sample[k][1][sb] = static_cast<float>(steps.value[k] * factor1);
    }
}

// Rounds the granule to 16-bit values, leaves them at the start of the sample array (part k,
// channel c from byte 128k + 64c) and synthesises them.
void output_granule(AudioStream* stream, int32_t nch, int32_t sblimit) {
    LayerIIData& data = stream->layer2;
    int16_t values[kParts][2][kSubbands];
    for (int32_t k = 0; k < kParts; ++k) {
        for (int32_t ch = 0; ch < nch; ++ch) round_subband_slot(data.sample[k][ch], sblimit, values[k][ch]);
    }
    unsigned char* image = reinterpret_cast<unsigned char*>(data.sample);
    for (int32_t k = 0; k < kParts; ++k) {
        for (int32_t ch = 0; ch < nch; ++ch) std::memcpy(image + 128 * k + 64 * ch, values[k][ch], sizeof values[k][ch]);
    }
    synthesize_subband_slots(stream, values, kParts, sblimit);
}

}  // namespace

int32_t decode_layer2(AudioStream* stream) {
    BitReader* reader = stream->bit_reader;
    FrameHeader& header = stream->header;
    LayerIIData& data = stream->layer2;
    const int32_t nch = stream->frame.nch == 2 ? 2 : 1;
    const AllocationLayout& layout =
        select_allocation_layout(header.id, stream->frame.bitrate, nch, stream->frame.sampling_rate);
    const int32_t sblimit = layout.sblimit;
    if (header.bound > sblimit) header.bound = sblimit;
    const int32_t bound = nch == 1 || header.bound < 0 ? 0 : header.bound;

    read_allocation(reader, layout, data, nch, bound);
    read_scalefactors(reader, sblimit, data, nch);
    FrameCoding coding;
    plan_frame_coding(layout, data, nch, coding);
    for (int32_t granule = 0; granule < kGranules; ++granule) {
        const int32_t part = granule / 4;
        for (int32_t sb = 0; sb < bound; ++sb) {
            for (int32_t ch = 0; ch < nch; ++ch) read_subband(reader, coding.subband[ch][sb], data, ch, sb, part);
        }
        for (int32_t sb = bound; sb < sblimit; ++sb) {
            if (nch == 1) {
                read_subband(reader, coding.subband[0][sb], data, 0, sb, part);
            } else {
                read_joint_subband(reader, coding, data, sb, part);
            }
        }
        output_granule(stream, nch, sblimit);
        stream->frame.sample_count += kParts * kSubbands;
    }
    return 0;
}

}  // namespace zau
