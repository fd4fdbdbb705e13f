// Layer II: allocation table selection, the packed allocation classes and quantisation
// classes, and hand-made frames read back from the frame's LayerIIData (scale factor selection,
// grouped and plain codes, joint stereo, the bound clamp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <memory>
#include <vector>

#include "api/audio_stream.h"
#include "decoder/frame_header.h"
#include "decoder/layer2_tables.h"
#include "support/frame_writer.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

struct SelectionCase {
    int id, bitrate, nch, rate;
    std::vector<int> nbal;  // of every subband below sblimit
};

std::vector<int> nbal_run(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (const auto& run : runs) out.insert(out.end(), run.first, run.second);
    return out;
}

TEST(Layer2Tables, SelectsTheLayoutByRatePerChannel) {
    const auto a = nbal_run({{11, 4}, {12, 3}, {4, 2}});
    const auto b = nbal_run({{11, 4}, {12, 3}, {7, 2}});
    const auto c = nbal_run({{2, 4}, {6, 3}});
    const auto d = nbal_run({{2, 4}, {10, 3}});
    const auto lsf = nbal_run({{4, 4}, {7, 3}, {19, 2}});
    const SelectionCase cases[] = {
        {1, 128000, 2, 44100, a}, {1, 192000, 2, 48000, a}, {1, 192000, 2, 44100, b},   {1, 96000, 2, 32000, d},
        {1, 48000, 1, 44100, c},  {1, 56000, 1, 32000, a},  {1, 384000, 2, 32000, b},   {1, 384000, 2, 48000, a},
        {1, 32000, 1, 48000, c},  {0, 8000, 1, 24000, lsf}, {0, 160000, 2, 22050, lsf},
    };
    for (const SelectionCase& s : cases) {
        const zau::AllocationLayout& layout = zau::select_allocation_layout(s.id, s.bitrate, s.nch, s.rate);
        std::vector<int> nbal;
        for (int sb = 0; sb < layout.sblimit; ++sb) nbal.push_back(zau::class_nbal(*layout.classes[sb]));
        EXPECT_EQ(nbal, s.nbal) << "id " << s.id << " " << s.bitrate << " bit/s " << s.nch << " ch " << s.rate << " Hz";
    }
}

// Every code that an allocation field can hold has an entry, and each entry agrees with the
// standard's quantisation classes: C = 2^b / levels and, for plain codes of b bits,
// D = 2^(1 - b), with 2^b the power of two above the step count.
TEST(Layer2Tables, EveryEntryMatchesItsQuantisationClass) {
    for (int lsf = 0; lsf < 2; ++lsf) {
        for (int rate : {32000, 44100, 48000}) {
            for (int bitrate : {32000, 64000, 192000}) {
                const zau::AllocationLayout& layout = zau::select_allocation_layout(1 - lsf, bitrate, 1, rate);
                for (int sb = 0; sb < layout.sblimit; ++sb) {
                    const zau::AllocationClass& cls = *layout.classes[sb];
                    for (int code = 1; code < (1 << zau::class_nbal(cls)); ++code) {
                        const uint32_t entry = cls.entries[code];
                        const int levels = zau::entry_levels(entry);
                        ASSERT_GE(levels, 3) << "subband " << sb << " code " << code;
                        const bool grouped = levels == 3 || levels == 5 || levels == 9;
                        EXPECT_EQ(zau::entry_grouped(entry), grouped);
                        const int bits = static_cast<int>(std::ceil(std::log2(levels)));
                        const int expected_bits = levels == 3 ? 5 : levels == 5 ? 7 : levels == 9 ? 10 : bits;
                        EXPECT_EQ(zau::entry_sample_bits(entry), expected_bits) << levels;
                        const zau::QuantClass& q = zau::QuantClassTable[zau::entry_quant_class(entry)];
                        EXPECT_NEAR(q.c, std::ldexp(1.0, bits) / levels, 1e-10) << levels;
                        if (!grouped) {
                            EXPECT_NEAR(q.d_minus_one, std::ldexp(1.0, 1 - bits) - 1.0, 1e-10) << levels;
                        }
                    }
                }
            }
        }
    }
}

// At 44100 Hz.
FrameSpec layer2_format(int bitrate_index, int mode, int mode_extension = 0) {
    FrameSpec format;
    format.layer = zau::kLayerII;
    format.bitrate_index = bitrate_index;
    format.sampling_frequency = 0;
    format.mode = mode;
    format.mode_extension = mode_extension;
    return format;
}

// Layout a (mono 64000 bit/s at 44100 Hz): allocation fields of 4, 3 and 2 bits.
const FrameSpec kMono64 = layer2_format(4, 3);

void put_layout_a_allocation(FrameWriter& w, const std::vector<int>& allocation) {
    for (int sb = 0; sb < 27; ++sb) {
        const int bits = sb < 11 ? 4 : sb < 23 ? 3 : 2;
        w.put(sb < static_cast<int>(allocation.size()) ? allocation[sb] : 0, bits);
    }
}

// The last granule's 16-bit values: part k, channel c, subband sb at [64k + 32c + sb].
std::vector<int16_t> granule_values(const AudioStream* stream) {
    std::vector<int16_t> values(192);
    std::memcpy(values.data(), stream->layer2.sample, 384);
    return values;
}

int16_t value_at(const std::vector<int16_t>& values, int part, int ch, int sb) { return values[64 * part + 32 * ch + sb]; }

struct Decoded1 {
    std::unique_ptr<MemoryStream> memory;
    AudioFrame* frame = nullptr;
};

Decoded1 decode_one(const std::vector<uint8_t>& bytes) {
    Decoded1 d;
    d.memory = std::make_unique<MemoryStream>(bytes);
    EXPECT_EQ(zauGetNextAudioFrame(d.memory->stream(), &d.frame), 0);
    return d;
}

TEST(Layer2, PlainAndGroupedCodes) {
    FrameWriter w(kMono64);
    put_layout_a_allocation(w, {3, 1, 1});  // 15 steps (4-bit codes), then two 3-step groups
    for (int sb = 0; sb < 3; ++sb) w.put(2, 2);
    for (int sb = 0; sb < 3; ++sb) w.put(0, 6);
    for (int granule = 0; granule < 12; ++granule) {
        for (uint32_t code : {0u, 7u, 14u}) w.put(code, 4);
        w.put(26, 5);  // steps 2, 2, 2
        w.put(31, 5);  // invalid: steps 1, 1, 0 after the modulo
    }
    const Decoded1 d = decode_one(w.frame());
    ASSERT_NE(d.frame, nullptr);
    EXPECT_EQ(d.frame->sample_count, 1152);
    EXPECT_EQ(d.memory->stream()->pcm_write_pos, d.frame->pcm + 1152);
    const auto values = granule_values(d.memory->stream());
    // f = 32768 x 1.06666666666 = 34952.535; (0 / 8 - 0.875) f = -30583.47.
    EXPECT_EQ(value_at(values, 0, 0, 0), -30583);
    EXPECT_EQ(value_at(values, 1, 0, 0), 0);
    EXPECT_EQ(value_at(values, 2, 0, 0), 30583);
    for (int part = 0; part < 3; ++part) EXPECT_EQ(value_at(values, part, 0, 1), 21845);  // 2/3 x 32768
    EXPECT_EQ(value_at(values, 0, 0, 2), 0);
    EXPECT_EQ(value_at(values, 1, 0, 2), 0);
    EXPECT_EQ(value_at(values, 2, 0, 2), -21845);
}

// Plain codes of every width around the 32-bit field boundaries (3, 10, 11 and 16 bits), mixed
// in one granule in different orders, codes lowest, middle and highest in every place: each
// value matches (v x 2 / (n + 1) + D - 1) x C x scalefactor / 2 in units of 2^-15, within the
// rounding.
TEST(Layer2, PlainCodesOfEveryWidthInAnyOrder) {
    const int orders[][3] = {{15, 2, 9}, {10, 15, 2}, {9, 10, 15}, {2, 9, 10}};  // allocation (bits - 1) per subband
    for (const auto& allocation : orders) {
        FrameWriter w(kMono64);
        put_layout_a_allocation(w, {allocation[0], allocation[1], allocation[2]});
        for (int sb = 0; sb < 3; ++sb) w.put(2, 2);
        for (int sb = 0; sb < 3; ++sb) w.put(6, 6);  // scale factor 0.5
        // Subband sb's codes rotated by sb, so that every code stands in every place.
        const auto codes = [](int bits, int sb) {
            const uint32_t levels = (1u << bits) - 1u;
            std::vector<uint32_t> lowest_middle_highest = {0u, (levels - 1u) / 2u, levels - 1u};
            std::rotate(lowest_middle_highest.begin(), lowest_middle_highest.begin() + sb, lowest_middle_highest.end());
            return lowest_middle_highest;
        };
        for (int granule = 0; granule < 12; ++granule) {
            for (int sb = 0; sb < 3; ++sb) {
                for (uint32_t code : codes(allocation[sb] + 1, sb)) w.put(code, allocation[sb] + 1);
            }
        }
        const Decoded1 d = decode_one(w.frame());
        ASSERT_NE(d.frame, nullptr);
        const auto values = granule_values(d.memory->stream());
        for (int sb = 0; sb < 3; ++sb) {
            const int bits = allocation[sb] + 1;
            const int levels = (1 << bits) - 1;
            const int row = static_cast<int>(std::find(std::begin(zau::kQuantClassLevels), std::end(zau::kQuantClassLevels), levels) -
                                             std::begin(zau::kQuantClassLevels));
            ASSERT_LT(row, zau::kQuantClasses);
            const zau::QuantClass& quant = zau::QuantClassTable[row];
            const std::vector<uint32_t> part_codes = codes(bits, sb);
            for (int part = 0; part < 3; ++part) {
                const double sample = (part_codes[part] * 2.0 / (levels + 1) + quant.d_minus_one) * quant.c * 0.5;
                EXPECT_NEAR(value_at(values, part, 0, sb), 16384.0 * sample, 1.0) << bits << "-bit codes, part " << part;
            }
        }
    }
}

TEST(Layer2, ScalefactorSelection) {
    struct Case {
        int scfsi;
        std::vector<int> fields;
        int parts[3];
    };
    const Case cases[] = {
        {0, {5, 6, 7}, {5, 6, 7}}, {1, {10, 20}, {10, 10, 20}}, {2, {9}, {9, 9, 9}}, {3, {10, 20}, {10, 20, 20}}};
    FrameWriter w(kMono64);
    put_layout_a_allocation(w, {3, 3, 3, 3});
    for (const Case& c : cases) w.put(c.scfsi, 2);
    for (const Case& c : cases) {
        for (int field : c.fields) w.put(field, 6);
    }
    const Decoded1 d = decode_one(w.frame());
    const LayerIIData& data = d.memory->stream()->layer2;
    for (int sb = 0; sb < 4; ++sb) {
        EXPECT_EQ(data.scfsi[0][sb], cases[sb].scfsi);
        for (int part = 0; part < 3; ++part) EXPECT_EQ(data.scalefactor[part][0][sb], cases[sb].parts[part]) << "scfsi " << sb;
    }
    EXPECT_EQ(data.scalefactor[0][0][4], 0) << "unallocated subbands get 0";
}

TEST(Layer2, JointStereoSharesCodesButNotScalefactors) {
    FrameWriter w(layer2_format(8, 1, 0));  // layout a, bound 4
    for (int sb = 0; sb < 4; ++sb) {
        w.put(sb == 0 ? 3 : 0, 4);
        w.put(sb == 0 ? 3 : 0, 4);
    }
    for (int sb = 4; sb < 27; ++sb) w.put(sb == 4 ? 5 : 0, sb < 11 ? 4 : sb < 23 ? 3 : 2);  // 15 steps
    for (int n = 0; n < 4; ++n) w.put(2, 2);  // subband 0 both channels, subband 4 both channels
    for (int scalefactor : {0, 0, 0, 3}) w.put(scalefactor, 6);
    for (int granule = 0; granule < 12; ++granule) {
        for (uint32_t code : {0u, 7u, 14u}) w.put(code, 4);  // subband 0, channel 0
        for (uint32_t code : {14u, 7u, 0u}) w.put(code, 4);  // subband 0, channel 1
        for (uint32_t code : {0u, 7u, 14u}) w.put(code, 4);  // subband 4, both
    }
    const Decoded1 d = decode_one(w.frame());
    ASSERT_NE(d.frame, nullptr);
    EXPECT_EQ(d.memory->stream()->pcm_write_pos, d.frame->pcm + 2304);
    const auto values = granule_values(d.memory->stream());
    const int expected[3] = {-30583, 0, 30583};
    const int half_scale[3] = {-15292, 0, 15292};
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(value_at(values, part, 0, 0), expected[part]);
        EXPECT_EQ(value_at(values, part, 1, 0), expected[2 - part]);
        EXPECT_EQ(value_at(values, part, 0, 4), expected[part]);
        EXPECT_EQ(value_at(values, part, 1, 4), half_scale[part]);
    }
}

TEST(Layer2, BoundIsClampedToTheLayoutsSblimit) {
    FrameWriter w(layer2_format(6, 1, 3));  // 48000 bit/s per channel: layout c, bound 16
    for (int sb = 0; sb < 8; ++sb) {
        w.put(sb == 7 ? 1 : 0, sb < 2 ? 4 : 3);  // channel 0
        w.put(0, sb < 2 ? 4 : 3);                // channel 1
    }
    w.put(2, 2);
    w.put(0, 6);
    for (int granule = 0; granule < 12; ++granule) w.put(26, 5);
    const Decoded1 d = decode_one(w.frame());
    ASSERT_NE(d.frame, nullptr);
    EXPECT_EQ(d.memory->stream()->sync.header.bound, 8);
    const auto values = granule_values(d.memory->stream());
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(value_at(values, part, 0, 7), 21845);
        EXPECT_EQ(value_at(values, part, 1, 7), 0);
    }
}

// Payloads of all ones ask for the most bits each layout can: every allocation at its top code
// (16-bit codes), every scale factor field, invalid groups. The frame decodes whole without
// leaving the reader's buffer (the sanitizer build checks the reads).
TEST(Layer2, AllOnesPayloadDecodesInEveryLayout) {
    struct Case {
        FrameSpec format;
        int sblimit;
    };
    FrameSpec lsf = layer2_format(14, 0);
    lsf.version_id = zau::kMpeg2;
    lsf.sampling_frequency = 1;
    FrameSpec d = layer2_format(6, 0);
    d.sampling_frequency = 2;
    const Case cases[] = {{kMono64, 27}, {layer2_format(10, 0), 30}, {layer2_format(6, 1, 1), 8}, {d, 12}, {lsf, 30}};
    for (const Case& c : cases) {
        FrameWriter w(c.format);
        std::vector<uint8_t> bytes = w.frame();
        std::fill(bytes.begin() + 4, bytes.end(), 0xFF);
        const Decoded1 decoded = decode_one(bytes);
        ASSERT_NE(decoded.frame, nullptr);
        EXPECT_EQ(decoded.frame->sample_count, 1152);
        const zau::AllocationLayout& layout =
            zau::select_allocation_layout(c.format.version_id & 1, frame_bitrate(c.format), zau::channels_of_mode(c.format.mode),
                                          frame_sampling_rate(c.format));
        ASSERT_EQ(layout.sblimit, c.sblimit);
        const int top_code = (1 << zau::class_nbal(*layout.classes[c.sblimit - 1])) - 1;
        EXPECT_EQ(decoded.memory->stream()->layer2.allocation[0][c.sblimit - 1], top_code);
    }
}

}  // namespace
