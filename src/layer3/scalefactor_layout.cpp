/*
 * Turns a scalefac_compress into field lengths and the counts that go with them. lsf_layout finds
 * the range the value falls in, splits its offset there into one digit per partition length, and
 * names the row of nr_of_sfb_block with the counts.
 */
#include "layer3/scalefactor_layout.h"

namespace zau {

const uint8_t slen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
const uint8_t slen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};

const uint8_t scfsi_group[4][2] = {{0, 6}, {6, 5}, {11, 5}, {16, 5}};

const uint8_t nr_of_sfb_block[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

LsfLayout lsf_layout(int32_t sfc, bool intensity) {
    if (!intensity) {
        // For sfc = 399, 399 >> 4 = 24 gives lengths 4 and 4, and the low four bits give 3 and 3.
        if (sfc < 400) return {{(sfc >> 4) / 5, (sfc >> 4) % 5, (sfc >> 2) & 3, sfc & 3}, 0, 0};
        if (sfc < 500) {
            const int32_t t = sfc - 400;
            return {{(t >> 2) / 5, (t >> 2) % 5, t & 3, 0}, 1, 0};
        }
        const int32_t t = sfc - 500;
        // The one range that turns pre-emphasis on.
        return {{t / 3, t % 3, 0, 0}, 2, 1};
    }
    const int32_t t = sfc >> 1;  // bit 0 is intensity_scale
    if (t < 180) return {{t / 36, (t % 36) / 6, (t % 36) % 6, 0}, 3, 0};
    if (t < 244) {
        const int32_t u = t - 180;
        return {{(u >> 4) & 3, (u >> 2) & 3, u & 3, 0}, 4, 0};
    }
    // scalefac_compress 510 and 511 (t = 255) have no layout of their own: no bits are read
    // and every intensity position of the granule is 0.
    if (t == 255) return {{0, 0, 0, 0}, 5, 0};
    const int32_t u = t - 244;
    return {{u / 3, u % 3, 0, 0}, 5, 0};
}

}  // namespace zau
