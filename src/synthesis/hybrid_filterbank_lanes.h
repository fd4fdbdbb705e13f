// The Layer III hybrid filterbank over lanes of several subbands, written once for every lane
// width: each lane carries one subband through the same float operations as the one-subband
// form would, so that the results do not depend on the lane count.
//
// Each variant's file compiles its own copy for its own target (hence the unnamed namespace).
// The file of the AVX2 variant defines ZAU_HYBRID_FOR_AVX2 before including this header: the
// code below and the transforms of imdct_lanes.h, which it includes within that region and
// nothing before includes, are then compiled for AVX2.
#pragma once

#include <cmath>
#include <cstdint>

#include "synthesis/float_lanes.h"
#include "synthesis/float_lanes_avx2.h"
#include "synthesis/hybrid_filterbank.h"
#include "synthesis/imdct_window.h"
#include "synthesis/polyphase.h"

namespace zau {

// How one granule of one channel splits its subbands: long ones [0, long_end) transformed
// below long_present, with the window of their block type (subbands 0 and 1 with their own),
// short ones [long_end, written) transformed below present; the others in [0, written)
// contribute zeros, and those from written on are left alone. A granule of long blocks alone,
// all with one window, takes the path without lane masks.
struct GranulePlan {
    int32_t long_end;
    int32_t long_present;
    int32_t written;
    int32_t present;
    int32_t first_pair_row;  // ImdctWindowTable rows
    int32_t long_row;
    bool long_only;
};

}  // namespace zau

#if ZAU_FLOAT_LANES_AVX2 && defined(ZAU_HYBRID_FOR_AVX2)
ZAU_AVX2_BEGIN
#endif

#include "synthesis/imdct_lanes.h"

namespace zau {
namespace {

// Alias-reduction butterflies from c = -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142,
// -0.0037: ca = c/sqrt(1 + c^2), and cs - ca, cs + ca with cs = 1/sqrt(1 + c^2).
constexpr float kAliasCa[8] = {-0.51449573f, -0.47173196f,  -0.31337744f,  -0.1819132f,
                               -0.09457419f, -0.040965583f, -0.014198569f, -0.0036999746f};
constexpr float kAliasCsMinusCa[8] = {1.3719887f, 1.353474f,  1.2630061f, 1.1652278f,
                                      1.0900921f, 1.0401261f, 1.0140978f, 1.0036931f};
constexpr float kAliasCsPlusCa[8] = {0.34299716f, 0.41001004f, 0.6362512f, 0.8014014f,
                                     0.90094364f, 0.958195f,   0.9857006f, 0.9962932f};

using GranuleSlots = float[kSlotsPerGranule][kSubbands];

// Alias-reduction butterflies at the boundaries between subbands s - 1 and s, s = 1..k-1: the
// eight values below each boundary, reversed, against the eight above it, a register at a time.
template <typename V>
void alias_reduce(float* xr, int32_t k) {
    constexpr int32_t kLanes = V::kCount;
    for (int32_t s = 1; s < k; ++s) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < 8; i += kLanes) {
            float* below = xr + 18 * s - i - kLanes;
            float* above = xr + 18 * s + i;
            const V a = reversed(V::load(below));
            const V b = V::load(above);
            const V t = (a - b) * V::load(kAliasCa + i);
            store_lanes(below, reversed(a * V::load(kAliasCsMinusCa + i) + t));
            store_lanes(above, b * V::load(kAliasCsPlusCa + i) + t);
        }
    }
}

// Lanes of value i of a window: a row of ImdctWindowLanes, or one put together per group.
using WindowLanes = const float (*)[kImdctWindowCopies];

// The transformed values of the group from sb0: each lane's long or short transform, or zeros
// for a lane without input.
template <typename V>
void transform_mixed_group(float* xr, int32_t sb0, const GranulePlan& plan, V* y) {
    V in[18];
    load_rows_of_18(xr + 18 * sb0, in);
    if (sb0 + V::kCount <= plan.long_present) {
        imdct36_lanes(in, y);
        return;
    }
    const auto is_long = V::below(sb0, plan.long_end);
    const auto long_input = V::below(sb0, plan.long_present);
    const auto short_input = V::below(sb0, plan.present);
    for (int32_t i = 0; i < 36; ++i) y[i] = 0.0f;
    if (sb0 + V::kCount > plan.long_end && any_lane(short_input)) {
        V z[36];
        imdct12x3_lanes(in, z);
        for (int32_t i = 0; i < 36; ++i) y[i] = select(short_input, z[i], y[i]);
    }
    if (any_lane(long_input)) {
        V z[36];
        imdct36_lanes(in, z);
        for (int32_t i = 0; i < 36; ++i) y[i] = select(long_input, z[i], select(is_long, V(0.0f), y[i]));
    }
}

// The window of each lane of a group with short or mixed blocks: its block type's for long
// subbands (subbands 0 and 1 may have their own), 1 for short ones, which imdct12x3 has
// windowed already. A group of long subbands with one window takes the table row itself; any
// other is put together in `mixed`.
template <typename V>
WindowLanes mixed_group_window(int32_t sb0, const GranulePlan& plan, float (*mixed)[kImdctWindowCopies]) {
    if (sb0 + V::kCount <= plan.long_end && (sb0 >= 2 || plan.first_pair_row == plan.long_row)) {
        return ImdctWindowLanes[plan.long_row];
    }
    const auto is_long = V::below(sb0, plan.long_end);
    const auto first_pair = V::below(sb0, 2);
    for (int32_t i = 0; i < 36; ++i) {
        const V long_value = select(first_pair, V::load_aligned(ImdctWindowLanes[plan.first_pair_row][i]),
                                    V::load_aligned(ImdctWindowLanes[plan.long_row][i]));
        store_lanes(mixed[i], select(is_long, long_value, V(1.0f)));
    }
    return mixed;
}

// Where a granule's values go.
template <typename V>
struct GranuleTarget {
    GranuleSlots& slots;  // the values, for samples at another headroom than 0
    int16_t (*out)[kSubbands];
    float* overlap;  // slot n of subband sb at 32 n + sb
    V peak;          // the largest magnitude so far, lane by lane
};

// Lanes of values as the nearest integers, ties to even, held to the 16-bit range.
// larger(v, -32768) is -32768 for NaN. Adding 1.5 * 2^23 leaves no fraction bits, so the sum
// is rounded to an integer in the current (nearest, ties to even) mode and the difference is
// exact.
template <typename V>
V rounded_sample(V value) {
    const V limited = smaller(larger(value, -32768.0f), 32767.0f);
    return (limited + 12582912.0f) - 12582912.0f;
}

// Windowing and overlap-add of the group from sb0 (a multiple of the lane count), whose
// subbands below sb0 + active are written: the values, the odd slots of odd subbands negated,
// into the slots with their peak and, at headroom 0, into the 16-bit samples; the second halves
// become the new overlap.
template <typename V, bool kWholeGroup>
void overlap_add(const V* y, WindowLanes window, int32_t sb0, int32_t active, GranuleTarget<V>& target) {
    const auto odd = V::odd(0);
    const auto inside = V::below(0, active);
    // The stores may alias anything, so the pointers are held here rather than reloaded.
    float* slots = &target.slots[0][sb0];
    int16_t* out = &target.out[0][sb0];
    float* overlap = target.overlap + sb0;
    V peak = target.peak;
#pragma GCC unroll 18
    for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
        const int32_t at = kSubbands * n;
        const V sum = y[n] * V::load_aligned(window[n]) + V::load(overlap + at);
        const V v = (n & 1) != 0 ? negate_where(odd, sum) : sum;
        const V sample = rounded_sample(v);
        const V next = y[18 + n] * V::load_aligned(window[18 + n]);
        store_lanes(slots + at, v);
        // A NaN leaves the peak as it is.
        if constexpr (kWholeGroup) {
            peak = larger(magnitude(v), peak);
            store_int16(out + at, sample);
            store_lanes(overlap + at, next);
        } else {
            peak = larger(only_where(inside, magnitude(v)), peak);
            store_int16_where(inside, out + at, sample);
            store_lanes_where(inside, overlap + at, next);
        }
    }
    target.peak = peak;
}

// The group from sb0 through overlap_add, whole or the granule's last, partly written one.
template <typename V>
void finish_group(const V* y, WindowLanes window, int32_t sb0, int32_t written, GranuleTarget<V>& target) {
    if (sb0 + V::kCount <= written) {
        overlap_add<V, true>(y, window, sb0, V::kCount, target);
    } else {
        overlap_add<V, false>(y, window, sb0, written - sb0, target);
    }
}

// Long blocks with one window: every group transformed whole, the lanes of subbands without
// input fed zeros.
template <typename V>
void long_groups(const HybridChannel& channel, const GranulePlan& plan, GranuleTarget<V>& target) {
    const int32_t end = (plan.written + V::kCount - 1) / V::kCount * V::kCount;
    for (int32_t i = 18 * plan.long_present; i < 18 * end; ++i) channel.xr[i] = 0.0f;
    for (int32_t sb0 = 0; sb0 < plan.written; sb0 += V::kCount) {
        V in[18];
        load_rows_of_18(channel.xr + 18 * sb0, in);
        V y[36];
        imdct36_lanes(in, y);
        finish_group(y, ImdctWindowLanes[plan.long_row], sb0, plan.written, target);
    }
}

// Short or mixed blocks: each group with the transforms and the window its lanes need.
template <typename V>
void mixed_groups(const HybridChannel& channel, const GranulePlan& plan, GranuleTarget<V>& target) {
    for (int32_t sb0 = 0; sb0 < plan.written; sb0 += V::kCount) {
        V y[36];
        transform_mixed_group(channel.xr, sb0, plan, y);
        alignas(32) float mixed_window[36][kImdctWindowCopies];
        finish_group(y, mixed_group_window<V>(sb0, plan, mixed_window), sb0, plan.written, target);
    }
}

// The granule of one channel as the plan splits it, into 16-bit samples at the channel's
// headroom, which first follows what the granule needs: up at once, and back down as the
// history allows once the loud part has passed. The samples are written at headroom 0, where a
// channel almost always is (v times 1 is v, so they are those of the scale 1), and written
// again from the values at any other. Each becomes the nearest
// integer, ties to even, saturated to 16 bits: the granule is first brought within the 16-bit
// range by the channel's synthesis headroom, so that only a granule beyond the largest headroom
// is held at the limit, never wrapped to the opposite sign.
template <typename V>
void hybrid_granule(const GranulePlan& plan, const HybridChannel& channel, SynthesisRing& ring, int32_t ch) {
    alias_reduce<V>(channel.xr, plan.long_present);
    GranuleSlots slots;
    GranuleTarget<V> target{slots, channel.out, channel.overlap, V(0.0f)};
    if (plan.long_only) {
        long_groups(channel, plan, target);
    } else {
        mixed_groups(channel, plan, target);
    }
    adjust_synthesis_headroom(ring, ch, headroom_for_peak(largest_lane(target.peak)));
    if (ring.headroom[ch] == 0) return;
    const V scale = std::ldexp(1.0f, -ring.headroom[ch]);
    for (int32_t n = 0; n < kSlotsPerGranule; ++n) {
        for (int32_t sb0 = 0; sb0 < plan.written; sb0 += V::kCount) {
            store_int16_where(V::below(sb0, plan.written), &channel.out[n][sb0], rounded_sample(V::load(&slots[n][sb0]) * scale));
        }
    }
}

}  // namespace
}  // namespace zau

#if ZAU_FLOAT_LANES_AVX2 && defined(ZAU_HYBRID_FOR_AVX2)
ZAU_AVX2_END
#endif
