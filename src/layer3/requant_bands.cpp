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
    const int32_t sfb = short_band_end(layout, n);
    if (sfb > layout.first_short_band) count = std::max(count, (layout.short_start[sfb] + 5) / 6);
    return std::min(count, kSubbands);
}

}  // namespace zau
