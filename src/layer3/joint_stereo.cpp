// Requantisation of a joint-stereo granule: mid/side and intensity stereo. The first channel's
// block type decides the band layout of both channels; gains, scale factors and sub-block
// gains stay per channel.
#include <algorithm>
#include <cstring>

#include "decoder/frame_header.h"
#include "layer3/requant_bands.h"
#include "layer3/requant_runs.h"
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

// Long bands 0..bands-1: the second channel's stereo bands below stereo_bands, intensity above.
void joint_long_bands(const JointGranule& joint, const BandGains gains[2], int32_t stereo_bands, int32_t bands) {
    Layer3Channels& s = joint.channels;
    const int16_t* start = joint.layout.long_start;
    const RequantKernels& kernels = fastest_requant_kernels();
    float g0[kLongBands];
    float g1[kLongBands];
    // The products with 1/sqrt(2) (mid/side) or 1 (left/right): the gains of the stereo bands.
    const float stereo_scale = joint.mid_side ? kMidSideFactor : 1.0f;
    gains[0].long_bands(stereo_bands, g0, stereo_scale);
    gains[1].long_bands(stereo_bands, g1, stereo_scale);
    if (joint.mid_side) {
        kernels.mid_side_long_bands(s.huff_values[0], s.huff_values[1], start, stereo_bands, g0, g1, s.xr[0], s.xr[1]);
    } else {
        kernels.scale_long_bands(s.huff_values[0], start, stereo_bands, g0, s.xr[0]);
        kernels.scale_long_bands(s.huff_values[1], start, stereo_bands, g1, s.xr[1]);
    }
    if (stereo_bands == bands) return;
    gains[0].long_bands(bands, g0, 1.0f);
    const int32_t* is_pos = s.side_info.scalefac[joint.gr][1];
    float left[kLongBands];
    float right[kLongBands];
    for (int32_t sfb = stereo_bands; sfb < bands; ++sfb) {
        const int32_t position_band = intensity_position_band(joint, sfb, kLongBands, stereo_bands);
        const IntensityFactors f = intensity_factors(joint, is_pos[position_band]);
        left[sfb] = g0[sfb] * f.left;
        right[sfb] = g0[sfb] * f.right;
    }
    kernels.intensity_long_bands(s.huff_values[0], start + stereo_bands, bands - stereo_bands, left + stereo_bands,
                                 right + stereo_bands, s.xr[0], s.xr[1]);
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

// Per window, the ends that window_end_band gives the two channels.
struct WindowEnds {
    int32_t of[3][2];
};

// Short bands of each window up to the later of the two channels' ends: intensity from the
// second channel's end on, stereo below it.
void joint_short_bands(const JointGranule& joint, const BandGains gains[2], const WindowEnds& ends) {
    const BlockLayout& layout = joint.layout;
    Layer3Channels& s = joint.channels;
    const RunKernels<ShortRun>& kernels = fastest_requant_kernels().short_runs;
    for (int32_t w = 0; w < 3; ++w) {
        const int32_t end1 = ends.of[w][1];
        for (int32_t sfb = layout.first_short_band; sfb < std::max(ends.of[w][0], end1); ++sfb) {
            const int32_t line = layout.short_start[sfb];
            const int32_t width = layout.short_start[sfb + 1] - line;
            const int16_t* in0 = s.huff_values[0] + 3 * line + w * width;
            const int16_t* in1 = s.huff_values[1] + 3 * line + w * width;
            const ShortRun run{w, line};
            const int32_t slot = short_slot(layout, sfb, w);
            const float g0 = gains[0].short_band(slot, w);
            if (joint.intensity && sfb >= end1) {
                const int32_t position_band = intensity_position_band(joint, sfb, kShortBands, end1);
                const IntensityFactors f =
                    intensity_factors(joint, s.side_info.scalefac[joint.gr][1][short_slot(layout, position_band, w)]);
                kernels.intensity(in0, width, g0 * f.left, g0 * f.right, s.xr[0], s.xr[1], run);
            } else if (joint.mid_side) {
                kernels.mid_side(in0, in1, width, g0 * kMidSideFactor, gains[1].short_band(slot, w) * kMidSideFactor, s.xr[0],
                                 s.xr[1], run);
            } else {
                kernels.scale(in0, width, g0, s.xr[0], run);
                kernels.scale(in1, width, gains[1].short_band(slot, w), s.xr[1], run);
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
    const BlockLayout& layout = joint.layout;
    const int32_t n[2] = {std::clamp(channels.nonzero_count[0], 0, kGranuleLines),
                          std::clamp(channels.nonzero_count[1], 0, kGranuleLines)};
    const int32_t n_max = std::max(n[0], n[1]);
    channels.subband_count[0] = channels.subband_count[1] = requant_subband_count(layout, n_max);

    // Long bands up to the larger count; intensity covers those that start at or above the
    // second channel's last value.
    const int32_t limit = std::min(n_max, layout.long_end);
    const int32_t stereo_limit = joint.intensity && n[1] < limit ? n[1] : limit;
    const int32_t bands = long_bands_below(layout, limit);
    const int32_t stereo_bands = long_bands_below(layout, stereo_limit);

    WindowEnds ends;
    int32_t short_end = kShortBands;  // the earliest window's end over both channels
    for (int32_t w = 0; w < 3; ++w) {
        for (int32_t ch = 0; ch < 2; ++ch) ends.of[w][ch] = window_end_band(layout, channels.huff_values[ch], n[ch], w);
        short_end = std::min(short_end, std::max(ends.of[w][0], ends.of[w][1]));
    }
    const int32_t written = fully_written_lines(layout, bands, short_end);
    for (float* out : channels.xr) std::memset(out + written, 0, sizeof(float) * static_cast<size_t>(kGranuleLines - written));

    const BandGains gains[2] = {BandGains(channels.side_info, gr, 0), BandGains(channels.side_info, gr, 1)};
    joint_long_bands(joint, gains, stereo_bands, bands);
    joint_short_bands(joint, gains, ends);
}

}  // namespace zau
