// Fixed-point polyphase synthesis: a fast 32-point DCT (Lee's decomposition finished by 8 x 8
// matrix products) makes each slot's V vector, a ring of 16 V vectors per channel stands in for
// the shifted history, and a 16-bit copy of the synthesis window does the windowing. This plain
// integer form is the reference that every SIMD variant reproduces bit for bit; the synthesis
// entry runs the fastest variant whenever the channel has no headroom.
#include "synthesis/polyphase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "synthesis/int16_lanes.h"
#include "synthesis/synthesis_dispatch.h"
#include "synthesis/synthesis_matrix.h"
#include "synthesis/synthesis_window.h"

namespace zau {

namespace {

inline int16_t sat16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// A[m] = sum over p of (g[2p] M[m][2p] + g[2p+1] M[m][2p+1]) >> 6: each pair of adjacent
// products is summed exactly and shifted before it joins the sum. The pair sum is taken in 64
// bits, so the one pair that exceeds 32 bits in 16-bit data (two values of -32768 against row
// 0 of M2, 2^31) keeps its value instead of wrapping.
void matrix_product(const int32_t* g, const int16_t (*matrix)[8], int64_t* out) {
    for (int32_t m = 0; m < 8; ++m) {
        int64_t acc = 0;
        for (int32_t p = 0; p < 8; p += 2) {
            acc += (static_cast<int64_t>(g[p]) * matrix[m][p] + static_cast<int64_t>(g[p + 1]) * matrix[m][p + 1]) >> 6;
        }
        out[m] = acc;
    }
}

// Y[k] = -(sum over n of x[n] cos((2n + 1) k pi / 64)), k = 0..31, on the input's scale, before
// it is held to 16 bits.
// The butterflies keep their values in 32 bits: the stage-1 scaling by up to 10.19 (i = 15)
// and the stage-2 sums exceed 16 bits for loud high subbands, where wrapping or saturating
// them would ruin the slot. When every intermediate value fits in 16 bits (almost every slot),
// the results are those of 16-bit butterflies with 16-bit pairwise multiply-adds; a SIMD
// variant computes those and repeats the rare slot that does not fit in this wide form.
void negated_dct32_wide(const int16_t* x, int64_t* y) {
    int32_t b[16], bp[16];
    for (int32_t i = 0; i < 16; ++i) {
        b[i] = x[i] + x[31 - i];
        const int32_t v = x[i] - x[31 - i];
        const int32_t shift = kStage1Shift[i];
        bp[i] = (v * kStage1Coefficient[i] + (1 << (shift - 1))) >> shift;
    }
    bp[15] *= 3;

    int32_t c[8], d[8], e[8], f[8];
    for (int32_t i = 0; i < 8; ++i) {
        c[i] = b[i] + b[15 - i];
        d[i] = b[i] - b[15 - i];
        e[i] = bp[i] + bp[15 - i];
        f[i] = bp[i] - bp[15 - i];
    }

    int64_t ac[8], ad[8], ae[9], af[8];
    matrix_product(c, kSynthesisMatrix.m2, ac);
    matrix_product(d, kSynthesisMatrix.m4, ad);
    matrix_product(e, kSynthesisMatrix.m2, ae);
    matrix_product(f, kSynthesisMatrix.m4, af);
    ae[8] = 0;

    for (int32_t m = 0; m < 8; ++m) {
        y[4 * m] = (ac[m] + 256) >> 9;
        y[4 * m + 1] = (ae[m] + af[m] + 256) >> 9;
        y[4 * m + 2] = (ad[m] + 256) >> 9;
        y[4 * m + 3] = (ae[m + 1] + af[m] + 256) >> 9;
    }
}

// The same held to 16 bits.
void negated_dct32(const int16_t* x, int16_t* y) {
    int64_t wide[32];
    negated_dct32_wide(x, wide);
    for (int32_t k = 0; k < 32; ++k) y[k] = sat16(wide[k]);
}

// The standard's V[i] = sum over k of cos((16 + i)(2k + 1) pi / 64) x[k], from Y: V[0..31]
// paired with the previous vector's V[32..63] into the entry at o (and its copy at o + kSize),
// V[32..63] kept for the next entry.
void store_v(const int16_t* y, int16_t* ring, int16_t* upper_half, int32_t o) {
    int16_t v[SynthesisRing::kVectorSize];
    // -Y saturates: Y = -32768 gives 32767 rather than flipping sign.
    for (int32_t i = 0; i < 16; ++i) v[i] = sat16(-y[i + 16]);
    v[16] = 0;
    for (int32_t i = 17; i <= 48; ++i) v[i] = y[48 - i];
    for (int32_t i = 49; i < 64; ++i) v[i] = y[i - 48];
    int16_t* entry = ring + o;
    for (int32_t j = 0; j < 32; ++j) {
        entry[2 * j] = v[j];
        entry[2 * j + 1] = upper_half[j];
        upper_half[j] = v[32 + j];
    }
    std::copy(entry, entry + SynthesisRing::kVectorSize, entry + SynthesisRing::kSize);
}

// out[j] = 2 x sum of V x D over the 16 taps of output j; entry d of the slot is at ring[o + 64 d];
// with headroom the sum is scaled back up by 2^headroom before the final rounding.
void window_slot(const int16_t* ring, int32_t o, int16_t* out, int32_t headroom) {
    for (int32_t j = 0; j < 32; ++j) {
        int32_t acc = 0;
        for (int32_t tap = 0; tap < 8; ++tap) {
            const int16_t* w = &SynthesisWindowTable[synthesis_window_pair(tap, j)];
            const int16_t* pair = ring + SynthesisRing::wrap(o + 128 * tap + 2 * j);
            const int32_t sum = pair[0] * w[0] + pair[1] * w[1];
            acc += sum >> (tap == 3 || tap == 4 ? 7 : 9);
        }
        out[j] = sat16((static_cast<int64_t>(acc) * (int64_t{1} << headroom) + 32) >> 6);
    }
}

}  // namespace

void synthesize_slot_with_headroom(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out,
                                   int32_t headroom) {
    const int32_t o = ring.advance(ch);
    for (int32_t sb = count < 0 ? 0 : count; sb < kSubbands; ++sb) samples[sb] = 0;

    int16_t y[32];
    negated_dct32(samples, y);
    store_v(y, ring.values[ch], ring.upper_half[ch], o);
    window_slot(ring.values[ch], o, out, headroom < 0 ? 0 : (headroom > kMaxHeadroom ? kMaxHeadroom : headroom));
}

void synthesize_slot(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out) {
    synthesize_slot_with_headroom(samples, count, ring, ch, out, 0);
}

void synthesize_right_slot(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out) {
    int16_t right[kSubbands];
    synthesize_slot(samples, count, ring, 1, right);
    interleave_stereo(left, right, out, kSubbands);
}

bool slot_transform_fits(const int16_t* samples, int32_t count) {
    int16_t x[kSubbands] = {};
    for (int32_t sb = 0; sb < count && sb < kSubbands; ++sb) x[sb] = samples[sb];
    int64_t y[32];
    negated_dct32_wide(x, y);
    // -32768 is left out too: the V vector negates some of the values.
    for (const int64_t v : y) {
        if (v < -32767 || v > 32767) return false;
    }
    return true;
}

int32_t headroom_for_peak(float peak) {
    int32_t headroom = 0;
    while (headroom < kMaxHeadroom && peak >= 32767.5f) {
        peak *= 0.5f;
        ++headroom;
    }
    return headroom;
}

namespace {

// The largest magnitude of the 16 latest V vectors of channel ch: the ring but the upper values
// of its oldest entry (the vector before them), and the upper half of the newest.
int32_t history_peak(const SynthesisRing& ring, int32_t ch) {
    const int16_t* values = ring.values[ch];
    const int32_t oldest = SynthesisRing::wrap(ring.offset[ch]);
    int32_t peak = 0;
    for (int32_t i = 0; i < SynthesisRing::kSize; ++i) {
        const bool older = i % 2 == 1 && i - i % SynthesisRing::kVectorSize == oldest;
        if (!older) peak = std::max(peak, std::abs(int32_t{values[i]}));
    }
    for (const int16_t v : ring.upper_half[ch]) peak = std::max(peak, std::abs(int32_t{v}));
    return peak;
}

// Every value of channel ch's history times 2^shift (shift > 0) or divided by 2^-shift, rounded
// down.
void scale_history(SynthesisRing& ring, int32_t ch, int32_t shift) {
    const auto scaled = [shift](int16_t v) { return static_cast<int16_t>(shift > 0 ? v * (1 << shift) : v >> -shift); };
    for (int16_t& v : ring.values[ch]) v = scaled(v);
    for (int16_t& v : ring.upper_half[ch]) v = scaled(v);
}

}  // namespace

void adjust_synthesis_headroom(SynthesisRing& ring, int32_t ch, int32_t headroom) {
    headroom = headroom < 0 ? 0 : (headroom > kMaxHeadroom ? kMaxHeadroom : headroom);
    int32_t current = ring.headroom[ch];
    if (headroom > current) {
        scale_history(ring, ch, current - headroom);
        ring.headroom[ch] = headroom;
        return;
    }
    if (headroom == current) return;
    int32_t peak = history_peak(ring, ch);
    while (current > headroom && peak <= 16383) {
        peak <<= 1;
        --current;
    }
    const int32_t lower = ring.headroom[ch] - current;
    if (lower == 0) return;
    scale_history(ring, ch, lower);
    ring.headroom[ch] = current;
}

void interleave_stereo(const int16_t* left, const int16_t* right, int16_t* out, int32_t count) {
    int32_t i = 0;
#if ZAU_INT16_LANES
    for (; i + 8 <= count; i += 8) store_interleaved(out + 2 * i, Int16x8::load(left + i), Int16x8::load(right + i));
#endif
    const int16_t* l = left + i;
    const int16_t* r = right + i;
    int16_t* o = out + 2 * i;
    for (int32_t n = count - i; n > 0; --n) {
        *o++ = *l++;
        *o++ = *r++;
    }
}

}  // namespace zau
