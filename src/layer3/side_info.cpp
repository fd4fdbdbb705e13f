/*
 * Unpacks the side information of one Layer III frame into a SideInfo record. Both readers take
 * the frame-level fields first, pass main_data_begin on to the frame history, then go through the
 * channels with a shared helper and read the closing flags themselves. All fields come from one
 * reader in stream order, so adding, dropping or moving a read shifts everything after it.
 * main_data_length works on the finished record.
 */
#include "layer3/side_info.h"

#include "decoder/frame_header.h"
#include "input/input_window.h"

namespace zau {

namespace {

// Several fields read at once (at most 32 bits) and taken apart, the first one most significant.
class Fields {
public:
    // left_ counts the bits not yet handed out. Calls of next() must not ask for more than that in
    // total, or the shift count turns negative.
    Fields(BitReader* reader, int32_t bits) : word_(bits_get(reader, bits)), left_(bits) {}
    int32_t next(int32_t bits) {
        left_ -= bits;
        // With 21 bits read, next(12) lowers left_ to 9 and returns bits 20 to 9; next(9) then
        // returns bits 8 to 0.
        return static_cast<int32_t>((word_ >> left_) & ((1u << bits) - 1));
    }

private:
    uint32_t word_;
    int32_t left_;
};

// The fields of one granule/channel up to the region counts. Returns false on the forbidden
// window_switching_flag 1 with block_type 0: the frame's side information ends there, and
// everything not yet read keeps the values of earlier frames.
bool read_granule_channel(BitReader* reader, SideInfo& si, int32_t gr, int32_t ch, int32_t compress_bits) {
    Fields lengths(reader, 12 + 9);
    si.part2_3_length[gr][ch] = lengths.next(12);
    si.big_values[gr][ch] = lengths.next(9);
    Fields gains(reader, 8 + compress_bits + 1);
    si.global_gain[gr][ch] = gains.next(8);
    si.scalefac_compress[gr][ch] = gains.next(compress_bits);
    si.window_switching_flag[gr][ch] = gains.next(1);
    // Either way 22 bits follow up to the region counts.
    Fields blocks(reader, 22);
    // Switched windows use 2 + 1 + 2 * 5 + 3 * 3 bits, the others 3 * 5 + 4 + 3, which is 22 both
    // times.
    if (si.window_switching_flag[gr][ch]) {
        si.block_type[gr][ch] = blocks.next(2);
        si.mixed_block_flag[gr][ch] = blocks.next(1);
        for (int32_t region = 0; region < 2; ++region) si.table_select[gr][ch][region] = blocks.next(5);
        for (int32_t window = 0; window < 3; ++window) si.subblock_gain[gr][ch][window] = blocks.next(3);
        if (si.block_type[gr][ch] == 0) return false;
        // The stream has no region counts for switched windows, so they are derived: 8 and 12 for
        // unmixed short blocks, 7 and 13 for the rest.
        si.region0_count[gr][ch] = si.block_type[gr][ch] == 2 && si.mixed_block_flag[gr][ch] == 0 ? 8 : 7;
        si.region1_count[gr][ch] = 20 - si.region0_count[gr][ch];
    } else {
        for (int32_t region = 0; region < 3; ++region) si.table_select[gr][ch][region] = blocks.next(5);
        si.region0_count[gr][ch] = blocks.next(4);
        si.region1_count[gr][ch] = blocks.next(3);
        // Not in the stream in this case; storing 0 replaces the type left by an earlier frame.
        si.block_type[gr][ch] = 0;
    }
    return true;
}

}  // namespace

void read_side_info_mpeg1(BitReader* reader, FrameHistory* history, const FrameHeader& header, int32_t nch, SideInfo& si) {
    si.main_data_begin = static_cast<int32_t>(bits_get(reader, 9));
    history_set_main_data_begin(history, si.main_data_begin);
    si.private_bits = static_cast<int32_t>(bits_get(reader, header.mode == kSingleChannel ? 5 : 3));
    for (int32_t ch = 0; ch < nch; ++ch) {
        for (int32_t group = 0; group < 4; ++group) si.scfsi[ch][group] = static_cast<int32_t>(bits_get(reader, 1));
    }
    for (int32_t gr = 0; gr < 2; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (!read_granule_channel(reader, si, gr, ch, 4)) return;
            Fields flags(reader, 3);
            si.preflag[gr][ch] = flags.next(1);
            si.scalefac_scale[gr][ch] = flags.next(1);
            si.count1table_select[gr][ch] = flags.next(1);
        }
    }
}

void read_side_info_lsf(BitReader* reader, FrameHistory* history, const FrameHeader& header, int32_t nch, SideInfo& si) {
    si.main_data_begin = static_cast<int32_t>(bits_get(reader, 8));
    history_set_main_data_begin(history, si.main_data_begin);
    si.private_bits = static_cast<int32_t>(bits_get(reader, header.mode == kSingleChannel ? 1 : 2));
    for (int32_t ch = 0; ch < nch; ++ch) {
        if (!read_granule_channel(reader, si, 0, ch, 9)) return;
        // One flag fewer than in MPEG-1: the LSF preflag is set by the scale factor reader.
        Fields flags(reader, 2);
        si.scalefac_scale[0][ch] = flags.next(1);
        si.count1table_select[0][ch] = flags.next(1);
    }
}

int32_t main_data_length(const SideInfo& si, int32_t nch, int32_t granules) {
    int32_t bits = 0;
    for (int32_t gr = 0; gr < granules; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) bits += si.part2_3_length[gr][ch];
    }
    // Rounds up: 8 bits make 1 byte, 9 bits make 2.
    return (bits + 7) / 8;
}

}  // namespace zau
