#include "synthesis/hybrid_filterbank.h"

#include <algorithm>
#include <cmath>

#include "api/audio_stream.h"
#include "synthesis/imdct.h"
#include "synthesis/imdct_window.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

// Alias-reduction butterflies from c = -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142,
// -0.0037: ca = c/sqrt(1 + c^2), and cs - ca, cs + ca with cs = 1/sqrt(1 + c^2).
constexpr float kAliasCa[8] = {-0.51449573f, -0.47173196f, -0.31337744f, -0.1819132f,
                               -0.09457419f, -0.040965583f, -0.014198569f, -0.0036999746f};
constexpr float kAliasCsMinusCa[8] = {1.3719887f, 1.353474f, 1.2630061f, 1.1652278f,
                                      1.0900921f, 1.0401261f, 1.0140978f, 1.0036931f};
constexpr float kAliasCsPlusCa[8] = {0.34299716f, 0.41001004f, 0.6362512f, 0.8014014f,
                                     0.90094364f, 0.958195f,   0.9857006f, 0.9962932f};

// Short blocks are windowed inside imdct12x3.
constexpr float kFlatWindow[36] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Nearest integer, ties to even, saturated to 16 bits. The granule is first brought within the
// 16-bit range by the channel's synthesis headroom, so that only a granule beyond the largest
// headroom is held at the limit, never wrapped to the opposite sign.
inline int16_t round_saturate16(float v) {
    const float limited = v > -32768.0f ? (v < 32767.0f ? v : 32767.0f) : -32768.0f;
    // Adding 1.5 * 2^23 leaves no fraction bits, so the sum is rounded to an integer in the
    // current (nearest, ties to even) mode and the difference is exact.
    const float rounded = (limited + 12582912.0f) - 12582912.0f;
    return static_cast<int16_t>(rounded);
}

using Transform = void (*)(float* in, float* out);

void long_transform(float* in, float* out) { imdct36(in, out); }
void short_transform(float* in, float* out) { imdct12x3(in, out); }

using GranuleSlots = float[kSlotsPerGranule][kSubbands];

// Subbands sb and sb + 1 (sb even): transform the ones below `present` (the others
// contribute zeros), window, add the previous granule's overlap and keep the new one, and
// negate the odd slots of the odd subband, into slots.
template <Transform transform>
void subband_pair(AudioStream* stream, int32_t ch, int32_t sb, int32_t present, const float* window, GranuleSlots& slots) {
    float y[2][36];
    float* xr = stream->xr[ch];
    for (int32_t half = 0; half < 2; ++half) {
        if (sb + half < present) {
            transform(xr + 18 * (sb + half), y[half]);
        } else {
            std::fill(y[half], y[half] + 36, 0.0f);
        }
    }
    float* overlap0 = stream->imdct_overlap[ch] + 18 * sb;
    float* overlap1 = overlap0 + 18;
    for (int32_t n = 0; n < 18; ++n) {
        slots[n][sb] = y[0][n] * window[n] + overlap0[n];
        overlap0[n] = y[0][18 + n] * window[18 + n];
        const float v = y[1][n] * window[n] + overlap1[n];
        slots[n][sb + 1] = (n & 1) != 0 ? -v : v;
        overlap1[n] = y[1][18 + n] * window[18 + n];
    }
}

// The headroom (bits) that brings the granule's largest value within the 16-bit range.
int32_t needed_headroom(const GranuleSlots& slots, int32_t count) {
    float peak = 0.0f;
    for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
        for (int32_t sb = 0; sb < count; ++sb) peak = std::max(peak, std::fabs(slots[n][sb]));
    }
    int32_t headroom = 0;
    while (headroom < kMaxHeadroom && peak >= 32767.5f) {
        peak *= 0.5f;
        ++headroom;
    }
    return headroom;
}

// The granule's subband samples at the channel's headroom, which first follows what the granule
// needs: up at once, and back down as the history allows once the loud part has passed.
void write_hybrid_out(AudioStream* stream, int32_t ch, const GranuleSlots& slots, int32_t count) {
    adjust_synthesis_headroom(stream, ch, needed_headroom(slots, count));
    const float scale = std::ldexp(1.0f, -stream->synth_headroom[ch]);
    int16_t(*out)[kSubbands] = stream->hybrid_out[ch];
    for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
        for (int32_t sb = 0; sb < count; ++sb) out[n][sb] = round_saturate16(slots[n][sb] * scale);
    }
}

// Window row of block types 0, 1, 3 (and 0 for the long subbands of a mixed block).
int32_t window_row(int32_t block_type) { return block_type == 1 ? 1 : (block_type == 3 ? 2 : 0); }

}  // namespace

void alias_reduce(float* xr, int32_t k) {
    for (int32_t s = 1; s < k; ++s) {
        for (int32_t i = 0; i < 8; ++i) {
            const float a = xr[18 * s - 1 - i];
            const float b = xr[18 * s + i];
            const float t = (a - b) * kAliasCa[i];
            xr[18 * s - 1 - i] = a * kAliasCsMinusCa[i] + t;
            xr[18 * s + i] = b * kAliasCsPlusCa[i] + t;
        }
    }
}

void hybrid_synthesis(AudioStream* stream, int32_t gr, int32_t ch) {
    const SideInfo& si = stream->side_info;
    const int32_t block_type = si.window_switching_flag[gr][ch] != 0 ? si.block_type[gr][ch] & 3 : 0;
    const bool mixed = si.mixed_block_flag[gr][ch] != 0;
    const int32_t n = std::clamp(stream->subband_count[ch], 0, kSubbands);
    const int32_t p = std::clamp(stream->prev_subband_count[ch], 0, kSubbands);
    const int32_t m = std::max(n, p);

    GranuleSlots slots;
    int32_t first_short = 0;
    if (block_type != 2 || mixed) {
        // Long subbands: all of them, or subbands 0 and 1 of a mixed block, whose only alias
        // boundary is the one between them.
        const int32_t long_count = block_type == 2 && m > 2 ? 2 : m;
        const int32_t present = std::min(n, long_count);
        alias_reduce(stream->xr[ch], present);
        for (int32_t sb = 0; sb < long_count; sb += 2) {
            const int32_t row = mixed && sb == 0 ? 0 : window_row(block_type);
            subband_pair<long_transform>(stream, ch, sb, present, ImdctWindowTable[row], slots);
            first_short = sb + 2;
        }
    }
    if (block_type == 2) {
        for (int32_t sb = first_short; sb < m; sb += 2) {
            subband_pair<short_transform>(stream, ch, sb, n, kFlatWindow, slots);
        }
    }
    const int32_t written = (m + 1) & ~1;
    write_hybrid_out(stream, ch, slots, written);
    stream->subband_count[ch] = written;
    stream->prev_subband_count[ch] = n;
}

}  // namespace zau
