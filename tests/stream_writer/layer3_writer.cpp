// Layer III: side information, scale factors (MPEG-1 with scfsi, LSF partitions with the
// intensity layout of the second channel) and Huffman data (big-value regions, count1).
#include "stream_writer/layer3_writer.h"

#include <algorithm>
#include <cstdlib>

#include "layer3/band_tables.h"
#include "layer3/scalefactor_layout.h"

namespace zau_test {

namespace {

int32_t granules_of(const FrameSpec& header) { return header.mpeg1() ? 2 : 1; }

int32_t value_at(const Layer3Channel& c, int32_t i) { return i < 576 ? c.values[i] : 0; }

// With a length of 0 bits nothing is written, whatever the slots hold.
void put_scalefactors(BitWriter& out, const int32_t* slots, int32_t count, int32_t bits) {
    for (int32_t i = 0; i < count && bits > 0; ++i) out.put(static_cast<uint32_t>(slots[i]), bits);
}

void write_scalefactors_mpeg1(const FrameDescription& frame, int32_t gr, int32_t ch, BitWriter& out) {
    const Layer3Channel& c = frame.layer3.granule[gr][ch];
    const int32_t bits1 = zau::slen1[c.scalefac_compress & 15];
    const int32_t bits2 = zau::slen2[c.scalefac_compress & 15];
    if (c.short_block()) {
        // A pure short block has 12 bands x 3 windows = 36 slots, split 18 and 18. A mixed one has
        // 8 long bands and 3 short bands x 3 windows = 17 in the first part, then the same 18.
        const int32_t first = c.mixed_block_flag ? 17 : 18;  // slots written with bits1
        put_scalefactors(out, c.scalefac, first, bits1);
        put_scalefactors(out, c.scalefac + first, 18, bits2);
        return;
    }
    for (int32_t group = 0; group < 4; ++group) {
        // A set scfsi bit makes the second granule reuse this group from the first, so nothing is
        // written. Short blocks have returned above and always write their own.
        if (gr == 1 && frame.layer3.scfsi[ch][group]) continue;
        put_scalefactors(out, c.scalefac + zau::scfsi_group[group][0], zau::scfsi_group[group][1], group < 2 ? bits1 : bits2);
    }
}

void write_scalefactors_lsf(const FrameDescription& frame, int32_t ch, BitWriter& out) {
    const Layer3Channel& c = frame.layer3.granule[0][ch];
    // Column of the partition table: 0 for long blocks, 1 for short, 2 for mixed.
    const int32_t block = c.block_type != 2 ? 0 : c.mixed_block_flag ? 2 : 1;
    const int32_t mode_extension = frame.header.mode_extension;
    // Extensions 1 and 3 are the ones with the intensity bit set. Only the second channel then
    // changes its partition layout.
    const bool intensity = ch == 1 && (mode_extension == 1 || mode_extension == 3);
    const zau::LsfLayout layout = zau::lsf_layout(c.scalefac_compress & 511, intensity);
    int32_t slot = 0;
    for (int32_t partition = 0; partition < 4; ++partition) {
        const int32_t count = zau::nr_of_sfb_block[layout.row][block][partition];
        put_scalefactors(out, c.scalefac + slot, count, layout.lengths[partition]);
        // Moves on even when the partition's length is 0 bits, because its slots keep their places
        // in the array.
        slot += count;
    }
}

void write_huffman(const FrameSpec& header, const Layer3Channel& c, BitWriter& out) {
    const Regions regions = regions_of(header, c);
    for (int32_t i = 0; i < regions.big_value_end; i += 2) {
        const int32_t region = i < regions.region1_start ? 0 : i < regions.region2_start ? 1 : 2;
        const int32_t table = c.table_select[region];
        // Table 0 has no codes, and its pairs are read back as zeros, so the values in its region
        // take no bits.
        if (table == 0) continue;
        // Values beyond what the table can express are cut to its limit, so any description still
        // gives valid codes.
        const int32_t limit = huffman_table_capacity(table);
        out.pair(table, std::clamp(value_at(c, i), -limit, limit), std::clamp(value_at(c, i + 1), -limit, limit));
    }
    int32_t end = 576;
    while (end > 0 && c.values[end - 1] == 0) --end;
    for (int32_t i = regions.big_value_end; i < end && i + 4 <= 576; i += 4) {
        const auto unit = [&](int32_t k) { return std::clamp<int32_t>(c.values[i + k], -1, 1); };
        out.quad(c.count1table_select, unit(0), unit(1), unit(2), unit(3));
    }
}

}  // namespace

// Tables with linbits code 15 plus an extra number, so 4 linbits reach 15 + 15 = 30. The others
// reach their dimension less one. Table 0 and numbers outside the range give 0.
int32_t huffman_table_capacity(int32_t table_select) {
    if (table_select <= 0 || table_select > 31) return 0;
    const int32_t linbits = zau::huffman_linbits[table_select];
    return linbits ? 15 + (1 << linbits) - 1 : codes_for(table_select).dimension - 1;
}

Regions regions_of(const FrameSpec& header, const Layer3Channel& c) {
    const int32_t big_value_end = 2 * c.big_values;
    int32_t region1 = 0;
    int32_t region2 = 0;
    if (c.window_switching_flag == 1 && c.block_type != 0) {
        // With window switching the stream carries no region counts, so the first boundary is
        // fixed and region 2 stays empty.
        region1 = header.mpeg1() || c.block_type == 2 ? 36 : 54;
        region2 = big_value_end;
    } else {
        // Three sampling rates for each version put MPEG-2 in rows 6 to 8 and MPEG-1 in rows 9 to
        // 11.
        const int32_t row = 3 * (header.mpeg1() ? 3 : 2) + header.sampling_frequency;
        const auto start = [&](int32_t band) { return band > 22 ? 576 : int32_t{zau::long_band_start[row][band]}; };
        region1 = start(c.region0_count + 1);
        region2 = start(c.region0_count + c.region1_count + 2);
    }
    // Region starts never pass the end of the big values. With 10 pairs and a first boundary of
    // 36, all three values are 20.
    return {std::min(region1, big_value_end), std::min(region2, big_value_end), big_value_end};
}

// Holds scale factors and Huffman codes together, because the side information gives one common
// length for both.
BitWriter layer3_main_data(const FrameDescription& frame, int32_t gr, int32_t ch) {
    BitWriter out;
    if (frame.header.mpeg1()) {
        write_scalefactors_mpeg1(frame, gr, ch, out);
    } else {
        write_scalefactors_lsf(frame, ch, out);
    }
    write_huffman(frame.header, frame.layer3.granule[gr][ch], out);
    return out;
}

int32_t layer3_main_data_bytes(const FrameDescription& frame) {
    int32_t bits = 0;
    for (int32_t gr = 0; gr < granules_of(frame.header); ++gr) {
        for (int32_t ch = 0; ch < frame.header.channels(); ++ch) bits += layer3_main_data(frame, gr, ch).size();
    }
    // The parts follow each other without padding, so the bits are added up first and rounded to
    // bytes once: 1001 bits take 126 bytes.
    return (bits + 7) / 8;
}

void write_layer3_side_info(const FrameDescription& frame, int32_t main_data_begin, BitWriter& out) {
    const FrameSpec& h = frame.header;
    const Layer3Frame& f = frame.layer3;
    const bool mpeg1 = h.mpeg1();
    const int32_t nch = h.channels();
    out.put(main_data_begin, mpeg1 ? 9 : 8);
    // The width fills the side information up to whole bytes. MPEG-1 stereo has 9 + 3 + 8 + 4 x 59
    // = 256 bits, or 32 bytes, and LSF mono has 8 + 1 + 63 = 72 bits, or 9 bytes.
    out.put(f.private_bits, mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    for (int32_t ch = 0; ch < nch && mpeg1; ++ch) {
        for (int32_t group = 0; group < 4; ++group) out.put(f.scfsi[ch][group], 1);
    }
    for (int32_t gr = 0; gr < granules_of(h); ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            const Layer3Channel& c = f.granule[gr][ch];
            // The main data is built once more to measure it. part2_3_length_change makes the
            // written length differ from the real one, and the clamp keeps the result within its
            // 12 bits.
            const int32_t length = layer3_main_data(frame, gr, ch).size() + c.part2_3_length_change;
            out.put(std::clamp(length, 0, 4095), 12);
            out.put(c.big_values, 9);
            out.put(c.global_gain, 8);
            out.put(c.scalefac_compress, mpeg1 ? 4 : 9);
            out.put(c.window_switching_flag, 1);
            // Both branches write 22 bits, 2 + 1 + 10 + 9 or 15 + 4 + 3, so the side information
            // has the same length either way.
            if (c.window_switching_flag) {
                out.put(c.block_type, 2).put(c.mixed_block_flag, 1);
                for (int32_t region = 0; region < 2; ++region) out.put(c.table_select[region], 5);
                for (int32_t w = 0; w < 3; ++w) out.put(c.subblock_gain[w], 3);
            } else {
                for (int32_t region = 0; region < 3; ++region) out.put(c.table_select[region], 5);
                out.put(c.region0_count, 4).put(c.region1_count, 3);
            }
            if (mpeg1) out.put(c.preflag, 1);
            out.put(c.scalefac_scale, 1).put(c.count1table_select, 1);
        }
    }
}

}  // namespace zau_test
