#include "stream_writer/random_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layer3/band_tables.h"
#include "layer3/scalefactor_layout.h"
#include "stream_writer/stream_writer.h"

namespace zau_test {

namespace {

bool is_layer3_violation(Violation v) { return v >= Violation::kBigValuesOver288 && v <= Violation::kLsfIntensityCompress255; }

// Layer II MPEG-1 bit rates by mode: 32, 48, 56 and 80 kbit/s are for single channel only,
// 224 kbit/s and above for two channels only.
bool layer2_bitrate_allowed(const FrameSpec& h) {
    if (h.layer != zau::kLayerII || !h.mpeg1()) return true;
    const int32_t i = h.bitrate_index;
    const bool mono_only = i <= 3 || i == 5;
    return h.channels() == 1 ? i <= 10 : !mono_only;
}

int32_t choose_bitrate_index(const FrameSpec& h, ChoiceSource& c) {
    FrameSpec probe = h;
    do {
        probe.bitrate_index = c.range(1, 14);
    } while (!layer2_bitrate_allowed(probe));
    return probe.bitrate_index;
}

bool intensity_on(const FrameSpec& h) { return h.mode == 1 && (h.mode_extension & 1); }

// --- Layers I and II ---

// Layers I and II: a bit rate whose frames hold at least every allocation field.
void fit_allocation_fields(FrameDescription& frame) {
    FrameSpec& h = frame.header;
    while (h.bitrate_index < 14 && layer12_payload_bits(frame) > 8 * (frame_length(h) - 4 - (h.crc() ? 2 : 0))) {
        do {
            ++h.bitrate_index;
        } while (h.bitrate_index < 14 && !layer2_bitrate_allowed(h));
    }
}

void fill_layer12(FrameDescription& frame, Violation violation, ChoiceSource& c) {
    fit_allocation_fields(frame);
    const FrameSpec& h = frame.header;
    Layer12Frame& f = frame.layer12;
    const int32_t bound = subband_bound(h);
    const int32_t sblimit = h.layer == zau::kLayerI ? 32 : layer2_sblimit(h);
    const int32_t active = c.range(1, sblimit);
    for (int32_t sb = 0; sb < active; ++sb) {
        for (int32_t ch = 0; ch < (sb < bound ? h.channels() : 1); ++ch) {
            if (!c.chance(70)) continue;
            f.allocation[ch][sb] =
                h.layer == zau::kLayerI ? c.range(1, 14) : c.range(1, (1 << layer2_allocation_bits(h, sb)) - 1);
        }
    }
    // Scale factors that keep the sum of the subbands below full scale, mostly: index 3 is
    // 1.0, and every 3 steps halve. Louder streams only show where fixed-point synthesis
    // saturates.
    int32_t quietest = 3;
    for (int32_t n = 1; n < active * h.channels(); n *= 2) quietest += 2;
    for (int32_t sb = 0; sb < 32; ++sb) {
        for (int32_t ch = 0; ch < 2; ++ch) {
            f.scfsi[ch][sb] = c.below(4);
            for (int32_t part = 0; part < 3; ++part) f.scalefactor[ch][sb][part] = c.range(quietest, 62);
        }
    }
    // Drop the highest allocations until the payload fits the frame.
    const int32_t room = 8 * (frame_length(h) - 4 - (h.crc() ? 2 : 0));
    for (int32_t sb = sblimit - 1; sb >= 0 && layer12_payload_bits(frame) > room; --sb) {
        f.allocation[0][sb] = f.allocation[1][sb] = 0;
    }
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < 2; ++ch) {
            const int32_t allocation = f.allocation[ch][sb];
            if (!allocation) continue;
            for (int32_t i = 0; i < 36; ++i) {
                if (h.layer == zau::kLayerI) {
                    f.codes[ch][sb][i] = c.range(0, (1 << (allocation + 1)) - 2);
                } else {
                    const Layer2Quantizer q = layer2_quantizer(h, sb, allocation);
                    f.codes[ch][sb][i] = c.range(0, q.grouped ? q.levels * q.levels * q.levels - 1 : q.levels - 1);
                }
            }
        }
    }
    // The rule to break, in the lowest subband that has an allocation.
    int32_t sb = 0;
    while (sb < sblimit && f.allocation[0][sb] == 0) ++sb;
    if (sb == sblimit) return;
    if (violation == Violation::kLayer1Allocation15 && h.layer == zau::kLayerI) f.allocation[0][sb] = 15;
    if (violation == Violation::kScalefactorIndex63) f.scalefactor[0][sb][0] = 63;
    if (violation == Violation::kSampleCodeAllOnes) {
        const int32_t bits =
            h.layer == zau::kLayerI ? f.allocation[0][sb] + 1 : layer2_quantizer(h, sb, f.allocation[0][sb]).code_bits;
        f.codes[0][sb][0] = (1 << std::min(bits, 16)) - 1;
    }
}

// --- Layer III ---

void choose_subblock_gains(Layer3Channel& g, ChoiceSource& c) {
    for (int32_t w = 0; w < 3; ++w) g.subblock_gain[w] = g.window_switching_flag && c.chance(30) ? c.range(0, 7) : 0;
}

// LSF intensity stereo has no mixed blocks: libmpg123 places the intensity positions of an
// LSF mixed block differently from this library and FFmpeg.
void choose_block(const FrameSpec& h, Layer3Channel& g, ChoiceSource& c) {
    g.window_switching_flag = c.chance(35);
    if (g.window_switching_flag) {
        g.block_type = c.chance(60) ? 2 : c.chance(50) ? 1 : 3;
        g.mixed_block_flag = g.block_type == 2 && c.chance(25) && (h.mpeg1() || !intensity_on(h));
    }
    choose_subblock_gains(g, c);
}

// Joint stereo codes both channels with the first channel's block layout.
void copy_block(const Layer3Channel& from, Layer3Channel& to, ChoiceSource& c) {
    to.window_switching_flag = from.window_switching_flag;
    to.block_type = from.block_type;
    to.mixed_block_flag = from.mixed_block_flag;
    choose_subblock_gains(to, c);
}

// Sparse granules hold a few values at most, so that a run of them leaves the bit reservoir
// room to fill.
void choose_values(Layer3Channel& g, bool sparse, ChoiceSource& c) {
    std::fill(std::begin(g.values), std::end(g.values), int16_t{0});
    if (c.chance(sparse ? 70 : 10)) return;
    const int32_t end = sparse ? c.range(1, 8) : c.chance(20) ? c.range(500, 576) : c.range(1, 576);
    const int32_t big_end = c.range(0, end);
    static const int32_t kPeaks[] = {1, 3, 7, 15, 40, 300, 8206};
    const int32_t peak = kPeaks[c.chance(5) ? 6 : c.below(6)];
    const int32_t density = c.range(10, 100);
    for (int32_t i = 0; i < end; ++i) {
        if (!c.chance(density)) continue;
        const int32_t magnitude = i < big_end ? c.range(1, peak) : 1;
        g.values[i] = static_cast<int16_t>(c.chance(50) ? -magnitude : magnitude);
    }
}

// A global gain that keeps the sum of all requantised values between 1/64 and 1/2 of full
// scale (before scale factors, which only lower it): louder granules only show where
// fixed-point synthesis saturates.
void choose_gain(Layer3Channel& g, ChoiceSource& c) {
    double sum = 1.0;
    for (const int16_t v : g.values) sum += std::pow(std::abs(double(v)), 4.0 / 3.0);
    const int32_t gain = 210 - static_cast<int32_t>(std::ceil(4.0 * std::log2(sum))) - c.range(4, 24);
    g.global_gain = std::clamp(gain, 0, 255);
}

// The bits of each scale factor slot, and how many slots are written.
int32_t scalefactor_lengths(const FrameDescription& frame, int32_t gr, int32_t ch, int32_t* lengths) {
    const Layer3Channel& g = frame.layer3.granule[gr][ch];
    if (frame.header.mpeg1()) {
        const int32_t bits1 = zau::slen1[g.scalefac_compress & 15];
        const int32_t bits2 = zau::slen2[g.scalefac_compress & 15];
        const int32_t first = g.short_block() ? (g.mixed_block_flag ? 17 : 18) : 11;
        const int32_t count = g.short_block() ? first + 18 : 21;
        for (int32_t i = 0; i < count; ++i) lengths[i] = i < first ? bits1 : bits2;
        return count;
    }
    const int32_t block = g.block_type != 2 ? 0 : g.mixed_block_flag ? 2 : 1;
    const bool intensity = ch == 1 && (frame.header.mode_extension & 1);
    const zau::LsfLayout layout = zau::lsf_layout(g.scalefac_compress & 511, intensity);
    int32_t slot = 0;
    for (int32_t partition = 0; partition < 4; ++partition) {
        for (int32_t i = 0; i < zau::nr_of_sfb_block[layout.row][block][partition]; ++i) {
            lengths[slot++] = layout.lengths[partition];
        }
    }
    return slot;
}

void choose_scalefactors(FrameDescription& frame, int32_t gr, int32_t ch, ChoiceSource& c) {
    const FrameSpec& h = frame.header;
    Layer3Channel& g = frame.layer3.granule[gr][ch];
    const bool lsf_intensity_channel = !h.mpeg1() && ch == 1 && (h.mode_extension & 1);
    // libmpg123 decodes an MPEG-1 channel that reads no scale factor bits at all differently
    // from this library and FFmpeg: in granule 1 (scalefac_compress 0, or 1..3 with scfsi
    // reusing the groups of bands 11..20), and in either granule for the second channel of an
    // intensity-stereo frame when that channel is empty. Granule 1 therefore always reads
    // bands 0..5 (scfsi never reuses them, see choose_scfsi) with at least one bit, and the
    // intensity channel every band group.
    const bool mpeg1_intensity_channel = h.mpeg1() && ch == 1 && intensity_on(h);
    const int32_t first_compress = mpeg1_intensity_channel ? 5 : gr == 1 ? 4 : 0;
    g.scalefac_compress = h.mpeg1() ? c.range(first_compress, 15) : c.range(0, 511);
    if (lsf_intensity_channel) {
        // Every partition that holds positions gets at least one bit: FFmpeg and this library
        // read the positions of a 0-bit partition as position 0, libmpg123 does not. Of the
        // intensity layouts only the first has no such partition.
        const int32_t t = 36 * c.range(1, 4) + 6 * c.range(1, 5) + c.range(1, 5);
        g.scalefac_compress = 2 * t + c.below(2);
    }
    g.preflag = h.mpeg1() && c.chance(30);
    g.scalefac_scale = c.chance(30);
    // MPEG-1 intensity positions are 0..7.
    const int32_t limit = mpeg1_intensity_channel ? 7 : 31;
    int32_t lengths[39] = {};
    const int32_t count = scalefactor_lengths(frame, gr, ch, lengths);
    for (int32_t slot = 0; slot < count; ++slot) {
        int32_t value = std::min(c.below(1 << lengths[slot]), limit);
        // LSF illegal positions are the largest value of a field. libmpg123 reads 7 as illegal
        // whatever the field's length, FFmpeg only 7 of a 3-bit field; both read the largest
        // value of other lengths as a position. Positions that all three read alike only.
        const bool disputed = value == 7 ? lengths[slot] != 3 : value == (1 << lengths[slot]) - 1;
        if (lsf_intensity_channel && value > 0 && disputed) --value;
        g.scalefac[slot] = value;
    }
    // The LSF top band (long 21, short 12) has no position of its own. When the band below is
    // coded left/right, this library reads position 0 for it, libmpg123 and FFmpeg the band
    // below's position: that position is 0 here, so that all read the same.
    if (lsf_intensity_channel) {
        if (!g.short_block()) {
            g.scalefac[20] = 0;
        } else {
            const int32_t first = g.mixed_block_flag ? 6 + 3 * (11 - 3) : 3 * 11;
            std::fill(g.scalefac + first, g.scalefac + first + 3, 0);
        }
    }
}

// MPEG-1 intensity stereo: libmpg123 decodes a granule whose second channel has no Huffman
// data differently from this library and FFmpeg, so that channel keeps one value in band 0.
void keep_intensity_channel_coded(const FrameSpec& h, Layer3Channel& g) {
    if (!h.mpeg1() || !intensity_on(h)) return;
    if (std::all_of(std::begin(g.values), std::end(g.values), [](int16_t v) { return v == 0; })) g.values[0] = 1;
}

// Intensity stereo with short blocks: libmpg123 drops the second channel's own values in the
// top band (short band 12) even where they are non-zero, so those stay zero.
void clear_top_short_band(const FrameSpec& h, Layer3Channel& g) {
    if (!intensity_on(h) || !g.short_block()) return;
    const int32_t row = 3 * (h.mpeg1() ? 3 : 2) + h.sampling_frequency;
    std::fill(g.values + 3 * zau::short_band_start[row][12], g.values + 576, int16_t{0});
}

// MPEG-1: granule 1 of a channel whose granules are both long may reuse granule 0's groups.
void choose_scfsi(FrameDescription& frame, int32_t ch, ChoiceSource& c) {
    Layer3Frame& f = frame.layer3;
    if (f.granule[0][ch].short_block() || f.granule[1][ch].short_block()) return;
    for (int32_t group = 0; group < 4; ++group) {
        f.scfsi[ch][group] = c.chance(30) && group != 0;
        if (!f.scfsi[ch][group]) continue;
        const int32_t first = zau::scfsi_group[group][0];
        for (int32_t band = first; band < first + zau::scfsi_group[group][1]; ++band) {
            f.granule[1][ch].scalefac[band] = f.granule[0][ch].scalefac[band];
        }
    }
}

// Halves a granule/channel's extent of values.
void shrink_values(const FrameSpec& header, Layer3Channel& g, ChoiceSource& c) {
    int32_t end = 576;
    while (end > 0 && g.values[end - 1] == 0) --end;
    std::fill(g.values + end / 2, g.values + 576, int16_t{0});
    fit_huffman(header, g, c);
}

// Shrinks the values until every granule/channel's main data fits its 12-bit part2_3_length
// and the frame's main data fits a frame at the highest bit rate (each shrink chooses tables
// anew, so both are checked again after every round).
void fit_frame(FrameDescription& frame, ChoiceSource& c) {
    const FrameSpec& h = frame.header;
    FrameSpec top = h;
    top.bitrate_index = 14;
    top.padding_bit = 0;
    for (;;) {
        bool shrunk = false;
        for (int32_t gr = 0; gr < 2; ++gr) {
            for (int32_t ch = 0; ch < 2; ++ch) {
                if (layer3_main_data(frame, gr, ch).size() <= 4095) continue;
                shrink_values(h, frame.layer3.granule[gr][ch], c);
                shrunk = true;
            }
        }
        if (shrunk) continue;
        if (layer3_main_data_bytes(frame) <= main_data_capacity(top)) return;
        for (int32_t gr = 0; gr < 2; ++gr) {
            for (int32_t ch = 0; ch < 2; ++ch) shrink_values(h, frame.layer3.granule[gr][ch], c);
        }
    }
}

void break_layer3_rule(FrameDescription& frame, Violation violation, bool first_frame, ChoiceSource& c) {
    const FrameSpec& h = frame.header;
    Layer3Frame& f = frame.layer3;
    Layer3Channel& g = f.granule[0][0];
    switch (violation) {
        case Violation::kBigValuesOver288: g.big_values = c.range(289, 511); break;
        case Violation::kSwitchingBlockType0:
            g.window_switching_flag = 1;
            g.block_type = 0;
            break;
        case Violation::kRegionsPastTop:
            if (!g.window_switching_flag) {
                g.region0_count = c.range(14, 15);
                g.region1_count = c.range(21 - g.region0_count, 7);
            }
            break;
        case Violation::kPart23LengthShort: g.part2_3_length_change = -c.range(1, 64); break;
        case Violation::kPart23LengthLong: g.part2_3_length_change = c.range(1, 300); break;
        case Violation::kReservoirUnderflow:
            if (first_frame) f.main_data_begin_excess = c.range(1, max_main_data_begin(h));
            break;
        case Violation::kIntensityPositionOver7:
            if (h.mpeg1() && intensity_on(h) && !f.granule[0][1].short_block()) {
                Layer3Channel& right = f.granule[0][1];
                std::fill(std::begin(right.values), std::end(right.values), int16_t{0});
                right.big_values = 0;
                right.scalefac_compress = 14;  // 4 bits for bands 0..10
                for (int32_t band = 0; band < 11; ++band) right.scalefac[band] = c.range(8, 15);
                f.scfsi[1][0] = f.scfsi[1][1] = 0;
            }
            break;
        case Violation::kBlockLayoutsDiffer: {
            Layer3Channel& right = f.granule[0][1];
            right.window_switching_flag = 1;
            right.block_type = g.short_block() ? 1 : 2;
            right.mixed_block_flag = 0;
            fit_huffman(h, right, c);
            break;
        }
        case Violation::kUnusedHuffmanTable:
            for (int32_t& table : g.table_select) {
                if (table == 3 || table == 13) table += 1;
            }
            break;
        case Violation::kLsfIntensityCompress255: f.granule[0][1].scalefac_compress = c.range(510, 511); break;
        default: break;
    }
}

void fill_layer3(FrameDescription& frame, Violation violation, bool first_frame, bool sparse, ChoiceSource& c) {
    const FrameSpec& h = frame.header;
    Layer3Frame& f = frame.layer3;
    const int32_t granules = h.mpeg1() ? 2 : 1;
    const bool joint = h.mode == 1 && h.mode_extension != 0;
    f.private_bits = c.below(4);
    for (int32_t gr = 0; gr < granules; ++gr) {
        for (int32_t ch = 0; ch < h.channels(); ++ch) {
            Layer3Channel& g = f.granule[gr][ch];
            if (ch == 1 && joint) {
                copy_block(f.granule[gr][0], g, c);
            } else {
                choose_block(h, g, c);
            }
            choose_values(g, sparse, c);
            if (ch == 1) clear_top_short_band(h, g);
            if (ch == 1) keep_intensity_channel_coded(h, g);
            fit_huffman(h, g, c);
            choose_gain(g, c);
            choose_scalefactors(frame, gr, ch, c);
        }
    }
    for (int32_t ch = 0; ch < h.channels() && granules == 2; ++ch) choose_scfsi(frame, ch, c);
    fit_frame(frame, c);
    if (is_layer3_violation(violation)) break_layer3_rule(frame, violation, first_frame, c);
}

// --- the stream ---

Violation choose_violation(ChoiceSource& c) {
    if (!c.chance(25)) return Violation::kNone;
    return static_cast<Violation>(c.range(1, static_cast<int32_t>(Violation::kCount) - 1));
}

FrameSpec choose_header(Violation v, ChoiceSource& c) {
    FrameSpec h;
    const int32_t layer = is_layer3_violation(v)                                                      ? 3
                          : v == Violation::kLayer1Allocation15                                       ? 1
                          : v == Violation::kScalefactorIndex63 || v == Violation::kSampleCodeAllOnes ? c.range(1, 2)
                          : c.chance(60)                                                              ? 3
                                                                                                      : c.range(1, 2);
    h.layer = zau::layer_of_number(layer);
    const bool lsf_rule = v == Violation::kIntensityOutsideJoint || v == Violation::kLsfIntensityCompress255;
    const bool mpeg1 = !lsf_rule && (v == Violation::kIntensityPositionOver7 || c.chance(60));
    h.version_id = mpeg1 ? zau::kMpeg1 : zau::kMpeg2;
    h.sampling_frequency = c.range(0, 2);
    h.protection_bit = v == Violation::kWrongCrc || c.chance(30) ? 0 : 1;
    const bool needs_joint = v == Violation::kIntensityPositionOver7 || v == Violation::kBlockLayoutsDiffer ||
                             v == Violation::kLsfIntensityCompress255;
    h.mode = needs_joint ? 1 : v == Violation::kIntensityOutsideJoint ? 2 * c.below(2) : c.range(0, 3);
    h.mode_extension = h.mode == 1 ? c.range(0, 3) : 0;
    if (v == Violation::kIntensityPositionOver7 || v == Violation::kLsfIntensityCompress255) h.mode_extension |= 1;
    if (v == Violation::kBlockLayoutsDiffer && h.mode_extension == 0) h.mode_extension = c.range(1, 3);
    if (v == Violation::kIntensityOutsideJoint) h.mode_extension = c.chance(50) ? 1 : 3;
    return h;
}

}  // namespace

const char* violation_name(Violation violation) {
    static const char* const kNames[] = {"none",
                                         "wrong CRC",
                                         "big_values over 288",
                                         "window switching with block type 0",
                                         "regions past the top band",
                                         "part2_3_length short",
                                         "part2_3_length long",
                                         "reservoir underflow",
                                         "MPEG-1 intensity position over 7",
                                         "block layouts differ in joint stereo",
                                         "LSF intensity outside joint stereo",
                                         "table_select 4 or 14",
                                         "LSF intensity scalefac_compress 510/511",
                                         "Layer I allocation 15",
                                         "scale factor index 63",
                                         "sample code of all ones"};
    const auto i = static_cast<size_t>(violation);
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

void fit_huffman(const FrameSpec& header, Layer3Channel& g, ChoiceSource& c) {
    int32_t end = 576;
    while (end > 0 && g.values[end - 1] == 0) --end;
    int32_t big = 0;  // values up to the last one above 1
    for (int32_t i = 0; i < end; ++i) {
        if (std::abs(int32_t{g.values[i]}) > 1) big = i + 1;
    }
    g.big_values = (big + 1) / 2;
    // The count1 region's quadruples must end within the granule.
    const auto count1_end = [&] { return 2 * g.big_values + (end - 2 * g.big_values + 3) / 4 * 4; };
    if (end > 2 * g.big_values && count1_end() > 576) ++g.big_values;
    if (!g.window_switching_flag) {
        g.region0_count = c.range(0, 15);
        g.region1_count = c.range(0, std::min(7, 20 - g.region0_count));
    }
    const Regions regions = regions_of(header, g);
    const int32_t starts[4] = {0, regions.region1_start, regions.region2_start, regions.big_value_end};
    for (int32_t region = 0; region < 3; ++region) {
        int32_t peak = 0;
        for (int32_t i = starts[region]; i < starts[region + 1]; ++i) peak = std::max(peak, std::abs(int32_t{g.values[i]}));
        int32_t table = 0;
        if (peak > 0 || c.chance(50)) {
            do {
                table = c.range(1, 31);
            } while (table == 4 || table == 14 || huffman_table_capacity(table) < peak);
        }
        g.table_select[region] = table;
    }
    g.count1table_select = c.below(2);
}

StreamDescription random_stream(ChoiceSource& c, StreamShape shape) {
    StreamDescription stream;
    const bool long_run = shape == StreamShape::kLongLsfRun;
    stream.violation = long_run ? Violation::kNone : choose_violation(c);
    FrameSpec header = choose_header(stream.violation, c);
    if (long_run) {
        header.layer = zau::kLayerIII;
        header.version_id = zau::kMpeg2;
    }
    // libmpg123 accepts a first header only when another follows it: two frames at least.
    const int32_t frames = long_run ? c.range(14, 40) : c.range(2, header.layer == zau::kLayerIII ? 6 : 4);
    for (int32_t i = 0; i < frames; ++i) {
        FrameDescription frame;
        frame.header = header;
        frame.header.bitrate_index = long_run ? 1 : choose_bitrate_index(header, c);
        frame.header.padding_bit = c.below(2);
        if (header.mode == 1 && stream.violation == Violation::kNone) frame.header.mode_extension = c.range(0, 3);
        frame.wrong_crc = stream.violation == Violation::kWrongCrc && i == 0;
        if (header.layer == zau::kLayerIII) {
            fill_layer3(frame, stream.violation, i == 0, long_run && !c.chance(10), c);
        } else {
            fill_layer12(frame, stream.violation, c);
        }
        stream.frames.push_back(frame);
    }
    return stream;
}

}  // namespace zau_test
