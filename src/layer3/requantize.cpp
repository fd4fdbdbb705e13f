#include "layer3/requantize.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "layer3/requant_bands.h"
#include "layer3/requant_tables.h"
#include "synthesis/imdct_window.h"

namespace zau {

void build_requant_tables() {
    static std::once_flag built;
    std::call_once(built, [] {
        build_requant_power_tables();
        build_imdct_windows();
    });
}

// A second channel read with the intensity layout outside joint stereo (LSF mode_extension 1
// or 3 in a plain stereo frame) carries negated, marked positions; like every scale factor
// here they count with their magnitude, so the channel is requantised as an ordinary one.
void requantize_channel(const FrameHeader& header, Layer3Channels& channels, int32_t gr, int32_t ch) {
    const SideInfo& si = channels.side_info;
    const BlockLayout layout = block_layout(header, si, gr, ch);
    const int32_t n = std::clamp(channels.nonzero_count[ch], 0, kGranuleLines);
    const int16_t* in = channels.huff_values[ch];
    float* out = channels.xr[ch];
    channels.subband_count[ch] = requant_subband_count(layout, n);

    const int32_t long_limit = std::min(n, layout.long_end);
    const int32_t long_bands = long_bands_below(layout, long_limit);
    const int32_t short_end = short_band_end(layout, n);

    const int32_t written = fully_written_lines(layout, long_bands, short_end);
    std::memset(out + written, 0, sizeof(float) * static_cast<size_t>(kGranuleLines - written));

    const RequantKernels& kernels = fastest_requant_kernels();
    const BandGains gains(si, gr, ch);
    float long_gains[kLongBands];
    gains.long_bands(long_bands, long_gains, 1.0f);
    kernels.scale_long_bands(in, layout.long_start, long_bands, long_gains, out);

    const auto scale_short = kernels.short_runs.scale;
    for (int32_t sfb = layout.first_short_band; sfb < short_end; ++sfb) {
        const int32_t line = layout.short_start[sfb];
        const int32_t width = layout.short_start[sfb + 1] - line;
        for (int32_t w = 0; w < 3; ++w) {
            const float g = gains.short_band(short_slot(layout, sfb, w), w);
            scale_short(in + 3 * line + w * width, width, g, out, ShortRun{w, line});
        }
    }
}

}  // namespace zau
