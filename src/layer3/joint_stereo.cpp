// Requantisation of a joint-stereo granule: mid/side and intensity stereo. The first channel's
// block type decides the band layout of both channels; gains, scale factors and sub-block
// gains stay per channel.
#include <algorithm>
#include <cstring>

#include "decoder/frame_header.h"
#include "layer3/requant_bands.h"
#include "layer3/requant_tables.h"
#include "layer3/requantize.h"

namespace zau {

namespace {

// What the first channel's value contributes to each output in an intensity band.
struct IntensityFactors {
    float left;
    float right;
};

struct JointGranule {
    Layer3Channels& channels;
    int32_t gr;
    BlockLayout layout;
    bool mid_side;
    bool intensity;
    bool mpeg1;
    int32_t intensity_scale;  // LSF: bit 0 of the second channel's scalefac_compress
};

IntensityFactors intensity_factors(const JointGranule& joint, int32_t is_pos) {
    // An illegal position leaves the band as coded: the second channel is zero there, so mid/side
    // gives both outputs the mid value times 1/sqrt(2), and left/right keeps it in the first.
    const IntensityFactors illegal =
        joint.mid_side ? IntensityFactors{kMidSideFactor, kMidSideFactor} : IntensityFactors{1.0f, 0.0f};
    if (joint.mpeg1) {
        // Position 7 is the illegal one; 8..15 (from 4-bit scale factors) have no defined ratio
        // and are treated like it.
        if (is_pos < 0 || is_pos > 6) return illegal;
        return {mpeg1_is_left[is_pos], mpeg1_is_right[is_pos]};
    }
    if (is_pos < 0) return illegal;  // marked by the scale factor reader
    // Positions have at most 5 bits, and 31 is always marked; the limit keeps any slot value
    // inside the table.
    const int32_t k = std::min((std::min(is_pos, 31) + 1) / 2, 15);
    const float r = lsf_is_factors[joint.intensity_scale][1 + k];
    return (is_pos & 1) != 0 ? IntensityFactors{r, 1.0f} : IntensityFactors{1.0f, r};
}

// The band whose intensity position band sfb uses. The top band (long 21, short 12) carries no
// scale factor. In MPEG-1 it always takes the position of the band below, whether or not that
// band is intensity-coded itself; in LSF it does so only when the band below is
// intensity-coded, and otherwise uses its own slot (0).
int32_t intensity_position_band(const JointGranule& joint, int32_t sfb, int32_t bands, int32_t first_intensity_band) {
    const bool top = sfb == bands - 1;
    return top && (joint.mpeg1 || sfb - 1 >= first_intensity_band) ? sfb - 1 : sfb;
}

template <typename Run>
void stereo_band(const JointGranule& joint, int32_t offset, int32_t width, float g0, float g1, Run run) {
    Layer3Channels& s = joint.channels;
    if (joint.mid_side) {
        mid_side_run(s.huff_values[0] + offset, s.huff_values[1] + offset, width, g0 * kMidSideFactor, g1 * kMidSideFactor,
                     s.xr[0], s.xr[1], run);
    } else {
        scale_run(s.huff_values[0] + offset, width, g0, s.xr[0], run);
        scale_run(s.huff_values[1] + offset, width, g1, s.xr[1], run);
    }
}

template <typename Run>
void intensity_band(const JointGranule& joint, int32_t offset, int32_t width, float g0, int32_t is_pos, Run run) {
    Layer3Channels& s = joint.channels;
    const IntensityFactors f = intensity_factors(joint, is_pos);
    intensity_run(s.huff_values[0] + offset, width, g0 * f.left, g0 * f.right, s.xr[0], s.xr[1], run);
}

void joint_long_bands(const JointGranule& joint, int32_t n1, int32_t n_max) {
    const BlockLayout& layout = joint.layout;
    const SideInfo& si = joint.channels.side_info;
    const int32_t* is_pos = si.scalefac[joint.gr][1];
    const int32_t limit = std::min(n_max, layout.long_end);
    // Intensity covers the bands that start at or above the second channel's last value.
    const int32_t stereo_limit = joint.intensity && n1 < limit ? n1 : limit;
    int32_t sfb = 0;
    for (; sfb < kLongBands && layout.long_start[sfb] < stereo_limit; ++sfb) {
        const int32_t first = layout.long_start[sfb];
        stereo_band(joint, first, layout.long_start[sfb + 1] - first, long_band_gain(si, joint.gr, 0, sfb),
                    long_band_gain(si, joint.gr, 1, sfb), LongRun{first});
    }
    const int32_t first_intensity_band = sfb;
    for (; sfb < kLongBands && layout.long_start[sfb] < limit; ++sfb) {
        const int32_t first = layout.long_start[sfb];
        const int32_t position_band = intensity_position_band(joint, sfb, kLongBands, first_intensity_band);
        intensity_band(joint, first, layout.long_start[sfb + 1] - first, long_band_gain(si, joint.gr, 0, sfb),
                       is_pos[position_band], LongRun{first});
    }
}

// The band after the last short band whose window-w run, starting below n in stream order,
// holds a non-zero value; the layout's first short band when there is none.
int32_t window_end_band(const BlockLayout& layout, const int16_t* values, int32_t n, int32_t w) {
    int32_t end = layout.first_short_band;
    for (int32_t sfb = layout.first_short_band; sfb < kShortBands; ++sfb) {
        const int32_t width = layout.short_start[sfb + 1] - layout.short_start[sfb];
        const int32_t offset = 3 * layout.short_start[sfb] + w * width;
        if (offset >= n) break;
        if (std::any_of(values + offset, values + offset + width, [](int16_t v) { return v != 0; })) end = sfb + 1;
    }
    return end;
}

void joint_short_bands(const JointGranule& joint, const int32_t n[2]) {
    const BlockLayout& layout = joint.layout;
    const Layer3Channels& s = joint.channels;
    for (int32_t w = 0; w < 3; ++w) {
        const int32_t end0 = window_end_band(layout, s.huff_values[0], n[0], w);
        const int32_t end1 = window_end_band(layout, s.huff_values[1], n[1], w);
        for (int32_t sfb = layout.first_short_band; sfb < std::max(end0, end1); ++sfb) {
            const int32_t line = layout.short_start[sfb];
            const int32_t width = layout.short_start[sfb + 1] - line;
            const int32_t offset = 3 * line + w * width;
            const int32_t slot = short_slot(layout, sfb, w);
            const float g0 = short_band_gain(s.side_info, joint.gr, 0, slot, w);
            if (joint.intensity && sfb >= end1) {
                const int32_t position_band = intensity_position_band(joint, sfb, kShortBands, end1);
                intensity_band(joint, offset, width, g0, s.side_info.scalefac[joint.gr][1][short_slot(layout, position_band, w)],
                               ShortRun{w, line});
            } else {
                stereo_band(joint, offset, width, g0, short_band_gain(s.side_info, joint.gr, 1, slot, w), ShortRun{w, line});
            }
        }
    }
}

}  // namespace

void joint_stereo_requantize(const FrameHeader& header, Layer3Channels& channels, int32_t gr) {
    const JointGranule joint{channels,
                             gr,
                             block_layout(header, channels.side_info, gr, 0),
                             (header.mode_extension & 2) != 0,
                             (header.mode_extension & 1) != 0,
                             is_mpeg1(header),
                             channels.side_info.scalefac_compress[0][1] & 1};
    const int32_t n[2] = {std::clamp(channels.nonzero_count[0], 0, kGranuleLines),
                          std::clamp(channels.nonzero_count[1], 0, kGranuleLines)};
    const int32_t n_max = std::max(n[0], n[1]);
    channels.subband_count[0] = channels.subband_count[1] = requant_subband_count(joint.layout, n_max);
    std::memset(channels.xr, 0, sizeof channels.xr);
    joint_long_bands(joint, n[1], n_max);
    joint_short_bands(joint, n);
}

}  // namespace zau
