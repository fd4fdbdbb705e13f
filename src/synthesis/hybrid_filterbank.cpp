// The Layer III hybrid filterbank, several subbands at a time: each lane of FloatLanes carries
// one subband through the same float operations as the one-subband form would, so that the
// results do not depend on the lane count.
#include "synthesis/hybrid_filterbank.h"

#include <algorithm>
#include <cmath>

#include "synthesis/float_lanes.h"
#include "synthesis/imdct.h"
#include "synthesis/imdct_window.h"
#include "synthesis/polyphase.h"

namespace zau {

namespace {

constexpr int32_t kLanes = FloatLanes::kCount;

// Alias-reduction butterflies from c = -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142,
// -0.0037: ca = c/sqrt(1 + c^2), and cs - ca, cs + ca with cs = 1/sqrt(1 + c^2).
constexpr float kAliasCa[8] = {-0.51449573f, -0.47173196f,  -0.31337744f,  -0.1819132f,
                               -0.09457419f, -0.040965583f, -0.014198569f, -0.0036999746f};
constexpr float kAliasCsMinusCa[8] = {1.3719887f, 1.353474f,  1.2630061f, 1.1652278f,
                                      1.0900921f, 1.0401261f, 1.0140978f, 1.0036931f};
constexpr float kAliasCsPlusCa[8] = {0.34299716f, 0.41001004f, 0.6362512f, 0.8014014f,
                                     0.90094364f, 0.958195f,   0.9857006f, 0.9962932f};

using GranuleSlots = float[kSlotsPerGranule][kSubbands];

// How one granule of one channel splits its subbands: long ones [0, long_end) transformed
// below long_present, with the window of their block type (subbands 0 and 1 with their own),
// short ones [long_end, written) transformed below present; the others in [0, written)
// contribute zeros, and those from written on are left alone.
struct GranulePlan {
    int32_t long_end;
    int32_t long_present;
    int32_t written;
    int32_t present;
    int32_t first_pair_row;  // ImdctWindowTable rows
    int32_t long_row;
};

// The transformed values of the group from sb0: each lane's long or short transform, or zeros
// for a lane without input.
void transform_group(float* xr, int32_t sb0, const GranulePlan& plan, FloatLanes* y) {
    FloatLanes in[18];
    load_rows_of_18(xr + 18 * sb0, in);
    if (sb0 + kLanes <= plan.long_present) {
        imdct36_lanes(in, y);
        return;
    }
    const LaneMask is_long = lanes_below(sb0, plan.long_end);
    const LaneMask long_input = lanes_below(sb0, plan.long_present);
    const LaneMask short_input = lanes_below(sb0, plan.present);
    for (int32_t i = 0; i < 36; ++i) y[i] = 0.0f;
    if (sb0 + kLanes > plan.long_end && any_lane(short_input)) {
        FloatLanes z[36];
        imdct12x3_lanes(in, z);
        for (int32_t i = 0; i < 36; ++i) y[i] = select(short_input, z[i], y[i]);
    }
    if (any_lane(long_input)) {
        FloatLanes z[36];
        imdct36_lanes(in, z);
        for (int32_t i = 0; i < 36; ++i) y[i] = select(long_input, z[i], select(is_long, FloatLanes(0.0f), y[i]));
    }
}

// The window of each lane: its block type's for long subbands (subbands 0 and 1 may have their
// own), 1 for short ones, which imdct12x3 has windowed already. A group of long subbands with
// one window takes the table row itself; any other is put together in `mixed`.
const FloatLanes* group_window(int32_t sb0, const GranulePlan& plan, FloatLanes* mixed) {
    if (sb0 + kLanes <= plan.long_end && (sb0 >= 2 || plan.first_pair_row == plan.long_row)) {
        return ImdctWindowLanes[plan.long_row];
    }
    const LaneMask is_long = lanes_below(sb0, plan.long_end);
    const LaneMask first_pair = lanes_below(sb0, 2);
    for (int32_t i = 0; i < 36; ++i) {
        const FloatLanes long_value =
            select(first_pair, ImdctWindowLanes[plan.first_pair_row][i], ImdctWindowLanes[plan.long_row][i]);
        mixed[i] = select(is_long, long_value, FloatLanes(1.0f));
    }
    return mixed;
}

// The subband group from sb0 (a multiple of the lane count): transform, window and
// overlap-add into slots, the odd slots of odd subbands negated, and the new overlap kept for
// the subbands below written.
void subband_group(const HybridChannel& channel, int32_t sb0, const GranulePlan& plan, GranuleSlots& slots) {
    FloatLanes y[36];
    transform_group(channel.xr, sb0, plan, y);
    FloatLanes mixed_window[36];
    const FloatLanes* window = group_window(sb0, plan, mixed_window);

    FloatLanes overlap[18];
    float* overlap_rows = channel.overlap + 18 * sb0;
    load_rows_of_18(overlap_rows, overlap);
    const LaneMask odd = lanes_odd(sb0);
    const LaneMask active = lanes_below(sb0, plan.written);
    for (int32_t n = 0; n < 18; ++n) {
        const FloatLanes v = y[n] * window[n] + overlap[n];
        store_lanes(&slots[n][sb0], (n & 1) != 0 ? negate_where(odd, v) : v);
        overlap[n] = select(active, y[18 + n] * window[18 + n], overlap[n]);
    }
    store_rows_of_18(overlap, overlap_rows);
}

// The headroom (bits) that brings the granule's largest value within the 16-bit range.
int32_t needed_headroom(const GranuleSlots& slots, int32_t count) {
    FloatLanes peak = 0.0f;
    for (int32_t sb0 = 0; sb0 < count; sb0 += kLanes) {
        const LaneMask inside = lanes_below(sb0, count);
        for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
            // A NaN leaves the peak as it is.
            peak = larger(only_where(inside, magnitude(load_lanes(&slots[n][sb0]))), peak);
        }
    }
    return headroom_for_peak(largest_lane(peak));
}

// The granule's subband samples at the channel's headroom, which first follows what the granule
// needs: up at once, and back down as the history allows once the loud part has passed. Each
// becomes the nearest integer, ties to even, saturated to 16 bits: the granule is first brought
// within the 16-bit range by the channel's synthesis headroom, so that only a granule beyond
// the largest headroom is held at the limit, never wrapped to the opposite sign.
void write_hybrid_out(SynthesisRing& ring, int32_t ch, const GranuleSlots& slots, int32_t count, int16_t (*out)[kSubbands]) {
    adjust_synthesis_headroom(ring, ch, needed_headroom(slots, count));
    const FloatLanes scale = std::ldexp(1.0f, -ring.headroom[ch]);
    for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
        for (int32_t sb0 = 0; sb0 < count; sb0 += kLanes) {
            // larger(v, -32768) is -32768 for NaN. Adding 1.5 * 2^23 leaves no fraction bits, so
            // the sum is rounded to an integer in the current (nearest, ties to even) mode and
            // the difference is exact.
            const FloatLanes limited = smaller(larger(load_lanes(&slots[n][sb0]) * scale, -32768.0f), 32767.0f);
            const FloatLanes rounded = (limited + 12582912.0f) - 12582912.0f;
            store_int16(&out[n][sb0], rounded, std::min(kLanes, count - sb0));
        }
    }
}

// Window row of block types 0, 1, 3 (and 0 for the long subbands of a mixed block).
int32_t window_row(int32_t block_type) { return block_type == 1 ? 1 : (block_type == 3 ? 2 : 0); }

// Alias-reduction butterflies at the boundaries between subbands s - 1 and s, s = 1..k-1.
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

}  // namespace

void hybrid_synthesis(const SideInfo& si, int32_t gr, int32_t ch, const HybridChannel& channel, SynthesisRing& ring) {
    const int32_t block_type = si.window_switching_flag[gr][ch] != 0 ? si.block_type[gr][ch] & 3 : 0;
    const bool mixed = si.mixed_block_flag[gr][ch] != 0;
    const int32_t n = std::clamp(channel.subband_count, 0, kSubbands);
    const int32_t p = std::clamp(channel.prev_subband_count, 0, kSubbands);
    const int32_t m = std::max(n, p);
    const int32_t written = (m + 1) & ~1;

    // Long subbands: all of them, or subbands 0 and 1 of a mixed block, whose only alias
    // boundary is the one between them; they are taken in pairs.
    const int32_t long_row = window_row(block_type);
    GranulePlan plan{0, 0, block_type == 2 ? written : 0, n, mixed ? 0 : long_row, long_row};
    if (block_type != 2 || mixed) {
        const int32_t long_count = block_type == 2 && m > 2 ? 2 : m;
        plan.long_end = (long_count + 1) & ~1;
        plan.long_present = std::min(n, long_count);
        plan.written = block_type == 2 ? written : plan.long_end;
        alias_reduce(channel.xr, plan.long_present);
    }

    GranuleSlots slots;
    for (int32_t sb0 = 0; sb0 < plan.written; sb0 += kLanes) subband_group(channel, sb0, plan, slots);
    write_hybrid_out(ring, ch, slots, plan.written, channel.out);
    channel.subband_count = written;
    channel.prev_subband_count = n;
}

}  // namespace zau
