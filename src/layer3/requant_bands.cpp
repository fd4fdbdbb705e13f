#include "layer3/requant_bands.h"

#include <algorithm>

#include "decoder/frame_header.h"
#include "layer3/band_tables.h"
#include "synthesis/subband_samples.h"

namespace zau {

BlockLayout block_layout(const FrameHeader& header, const SideInfo& si, int32_t gr, int32_t ch) {
    const int32_t row = std::clamp(3 * header.version_id + header.sampling_frequency, 0, 11);
    BlockLayout layout{long_band_start[row], short_band_start[row], kGranuleLines, kShortBands, 0};
    if (si.window_switching_flag[gr][ch] != 0 && si.block_type[gr][ch] == 2) {
        if (si.mixed_block_flag[gr][ch] != 0) {
            // Long bands below line 36 come first: 8 of them in MPEG-1, 6 in LSF.
            layout.long_end = 36;
            layout.first_short_band = 3;
            layout.short_slot_base = is_mpeg1(header) ? 8 : 6;
        } else {
            layout.long_end = 0;
            layout.first_short_band = 0;
        }
    }
    return layout;
}

// The count from n alone, min(32, (n + 8) / 18 + 1), leaves room for the alias butterflies
// that reach 8 lines into the next subband. The values of a short band are reordered by
// window, so window 0 of the last band that holds a value can lie in subbands above that
// count (its later windows being zero); the count is raised to cover every subband that the
// short bands below n fill.
int32_t requant_subband_count(const BlockLayout& layout, int32_t n) {
    int32_t count = std::min(kSubbands, (n + 8) / 18 + 1);
    int32_t sfb = layout.first_short_band;
    while (sfb < kShortBands && 3 * layout.short_start[sfb] < n) ++sfb;
    if (sfb > layout.first_short_band) count = std::max(count, (layout.short_start[sfb] + 5) / 6);
    return std::min(count, kSubbands);
}

namespace {

// Scale factors hold at most 5 bits; the mask keeps the exponent arithmetic bounded whatever
// a slot holds.
int32_t scalefac_magnitude(const SideInfo& si, int32_t gr, int32_t ch, int32_t slot) {
    const uint32_t value = static_cast<uint32_t>(si.scalefac[gr][ch][slot]);
    return static_cast<int32_t>((value >> 31 ? 0u - value : value) & 63u);
}

int32_t base_exponent(const SideInfo& si, int32_t gr, int32_t ch) { return (si.global_gain[gr][ch] & 255) - 210; }

}  // namespace

float long_band_gain(const SideInfo& si, int32_t gr, int32_t ch, int32_t sfb) {
    const int32_t pre = si.preflag[gr][ch] != 0 ? pretab[sfb] : 0;
    const int32_t shift = 1 + (si.scalefac_scale[gr][ch] & 1);
    return band_gain(base_exponent(si, gr, ch) - ((scalefac_magnitude(si, gr, ch, sfb) + pre) << shift));
}

float short_band_gain(const SideInfo& si, int32_t gr, int32_t ch, int32_t slot, int32_t w) {
    const int32_t shift = 1 + (si.scalefac_scale[gr][ch] & 1);
    return band_gain(base_exponent(si, gr, ch) - (scalefac_magnitude(si, gr, ch, slot) << shift) -
                     8 * (si.subblock_gain[gr][ch][w] & 7));
}

}  // namespace zau
