// How many scale factors of which lengths a Layer III granule/channel carries: the MPEG-1
// lengths per scalefac_compress and the band groups that scfsi reuses, and the LSF partitions
// with their counts. The scale factor reader and the test streams' writer share them.
#pragma once

#include <cstdint>

namespace zau {

// MPEG-1 field lengths per scalefac_compress.
extern const uint8_t slen1[16];
extern const uint8_t slen2[16];

// Long band groups that scfsi reuses: first band and band count.
extern const uint8_t scfsi_group[4][2];

// LSF scale factor counts per partition: [row][block: long, short, mixed][partition].
extern const uint8_t nr_of_sfb_block[6][3][4];

struct LsfLayout {
    int32_t lengths[4];
    int32_t row;
    int32_t preflag;
};

// The partition lengths, table row and pre-emphasis of an LSF scalefac_compress (0..511), in
// the intensity layout (the second channel of an intensity-stereo frame) or not.
LsfLayout lsf_layout(int32_t sfc, bool intensity);

}  // namespace zau
