#include "layer3/scalefactors.h"

#include "layer3/scalefactor_layout.h"

namespace zau {

namespace {

// count values of bits each (0..24 bits in all) from one read: a field of 0 bits reads nothing
// and is 0. Inlined into each caller: a call would cost as much as the few values of a group.
inline __attribute__((always_inline)) void read_group(BitReader* reader, int32_t* slots, int32_t count, int32_t bits) {
    uint32_t word = bits_get(reader, count * bits);
    const uint32_t mask = (1u << bits) - 1;
    for (int32_t j = count - 1; j >= 0; --j) {
        slots[j] = static_cast<int32_t>(word & mask);
        word >>= bits;
    }
}

// count values of bits each (0..7: the layout tables give at most 5), as many to a read as 24
// bits hold.
inline __attribute__((always_inline)) void read_values(BitReader* reader, int32_t* slots, int32_t count, int32_t bits) {
    static constexpr int8_t kPerRead[8] = {24, 24, 12, 8, 6, 4, 4, 3};  // 24 / bits, any count of 0 bits
    bits &= 7;
    const int32_t per_read = kPerRead[bits];
    for (int32_t i = 0; i < count; i += per_read) {
        read_group(reader, slots + i, count - i < per_read ? count - i : per_read, bits);
    }
}

void clear_slots(int32_t* slots, int32_t first, int32_t count) {
    for (int32_t i = first; i < first + count; ++i) slots[i] = 0;
}

}  // namespace

int32_t read_scalefactors_mpeg1(BitReader* reader, SideInfo& si, int32_t gr, int32_t ch) {
    int32_t* slots = si.scalefac[gr][ch];
    const int32_t compress = si.scalefac_compress[gr][ch] & 15;
    const int32_t bits1 = slen1[compress];
    const int32_t bits2 = slen2[compress];

    if (si.window_switching_flag[gr][ch] == 1 && si.block_type[gr][ch] == 2) {
        if (si.mixed_block_flag[gr][ch]) {
            read_values(reader, slots, 8, bits1);        // long bands 0..7
            read_values(reader, slots + 8, 9, bits1);    // short bands 3..5
            read_values(reader, slots + 17, 18, bits2);  // short bands 6..11
            clear_slots(slots, 35, 3);
        } else {
            read_values(reader, slots, 18, bits1);       // short bands 0..5
            read_values(reader, slots + 18, 18, bits2);  // short bands 6..11
            clear_slots(slots, 36, 3);
        }
        return 0;
    }

    for (int32_t group = 0; group < 4; ++group) {
        const int32_t first = scfsi_group[group][0];
        const int32_t count = scfsi_group[group][1];
        if (gr == 1 && si.scfsi[ch][group]) {
            for (int32_t band = first; band < first + count; ++band) slots[band] = si.scalefac[0][ch][band];
        } else {
            // At most 6 values of 4 bits: one read.
            read_group(reader, slots + first, count, group < 2 ? bits1 : bits2);
        }
    }
    clear_slots(slots, 21, 2);
    return 0;
}

int32_t read_scalefactors_lsf(BitReader* reader, const FrameHeader& header, SideInfo& si, int32_t ch) {
    int32_t* slots = si.scalefac[0][ch];
    const bool short_block = si.block_type[0][ch] == 2;
    const int32_t block = !short_block ? 0 : si.mixed_block_flag[0][ch] ? 2 : 1;
    const int32_t mode_extension = header.mode_extension;
    const bool intensity = ch == 1 && (mode_extension == 1 || mode_extension == 3);
    const LsfLayout layout = lsf_layout(si.scalefac_compress[0][ch] & 511, intensity);

    int32_t slot = 0;
    for (int32_t partition = 0; partition < 4; ++partition) {
        const int32_t count = nr_of_sfb_block[layout.row][block][partition];
        const int32_t bits = layout.lengths[partition];
        read_values(reader, slots + slot, count, bits);
        if (intensity && bits > 0) {
            const int32_t illegal = (1 << bits) - 1;
            for (int32_t i = slot; i < slot + count; ++i) {
                if (slots[i] == illegal) slots[i] = -illegal;
            }
        }
        slot += count;
    }
    static const uint8_t kUncoded[3][2] = {{21, 1}, {36, 3}, {33, 3}};
    clear_slots(slots, kUncoded[block][0], kUncoded[block][1]);
    si.preflag[0][ch] = layout.preflag;
    return 0;
}

}  // namespace zau
