// The polyphase synthesis slot over registers of N 16-bit lanes, bit for bit the plain integer
// form, written once for every lane width. The plain code keeps the DCT's butterfly values in
// 32 bits; here they are computed in 16-bit lanes with saturation, which gives the same values
// whenever every one of them fits in 16 bits (almost every slot). The range of the butterfly
// values is therefore tracked, and a slot in which one reaches -32768 or 32767 (clipped, or
// exact at the limit) is handed to the plain code instead. The matrix products and the
// windowing sum each pair of adjacent products with a multiply-add exactly as the plain code
// sums them.
//
// Each variant's file compiles its own copy for its own target (hence the unnamed namespace).
// The file of the AVX2 variant defines ZAU_SYNTHESIS_FOR_AVX2 before including this header: the
// code below, and nothing that the headers bring in, is then compiled for AVX2.
#pragma once

#include <cstdint>

#include "synthesis/int16_lanes.h"
#include "synthesis/int16_lanes_avx2.h"
#include "synthesis/polyphase.h"
#include "synthesis/synthesis_matrix.h"
#include "synthesis/synthesis_simd_tables.h"

#if ZAU_INT16_LANES

#if defined(ZAU_SYNTHESIS_FOR_AVX2)
ZAU_AVX2_BEGIN
#endif

namespace zau {
namespace {

// The 32-bit sums of a register of N 16-bit lanes: lo from the lower four lanes of each block,
// hi from the upper four.
template <int N>
struct Wide {
    Int32Lanes<N / 2> lo, hi;
};

// A vector of 16 values takes this many registers of N lanes.
template <int N>
constexpr int32_t kRegisters16 = 16 / N;

// The DCT's second butterfly stage as the matrix products take it, c then e and d then f
// (16-value vectors), and whether some butterfly value reached -32768 or 32767 (then they may
// not be the plain code's). Values within -32767..32766 keep every pair sum of the matrix
// products below 2^31 in magnitude.
template <int N>
struct Butterflies {
    Int16Lanes<N> ce[kRegisters16<N>];
    Int16Lanes<N> df[kRegisters16<N>];
    bool at_limits;
};

// Stages 1 and 2 of the fast DCT of the samples, with x[count..31] taken as 0.
template <int N>
ZAU_LANES_INLINE Butterflies<N> butterflies(const int16_t* samples, int32_t count, const SynthesisSimdTables& tables) {
    using Lanes = Int16Lanes<N>;
    using Sums = Int32Lanes<N / 2>;
    constexpr int32_t kRegisters = kRegisters16<N>;
    const int32_t limit = count < 0 ? 0 : (count > 32 ? 32 : count);
    Lanes x[2 * kRegisters];
    ZAU_UNROLLED
    for (int32_t r = 0; r < 2 * kRegisters; ++r) x[r] = Lanes::load(samples + N * r) & Lanes::below(N * r, limit);
    Lanes low = Lanes::zero(), high = Lanes::zero();

    // Stage 1: b[i] = x[i] + x[31 - i]; b'[i] = (v K_i + 2^(s_i - 1)) >> s_i with
    // v = x[i] - x[31 - i], the rounding term riding in the multiply-add beside v x K_i, and
    // the shift s_i that of each block's four items; then b'[15] (the last lane) x 3.
    const int16_t* pairs = tables.stage1[lane_layout(N)];
    const Lanes one = Lanes::splat(1);
    Lanes b[kRegisters], bp[kRegisters];
    ZAU_UNROLLED
    for (int32_t r = 0; r < kRegisters; ++r) {
        const Lanes reversed = reverse(x[2 * kRegisters - 1 - r]);
        b[r] = add_saturated(x[r], reversed);
        const Lanes v = sub_saturated(x[r], reversed);
        widen_range(b[r], &low, &high);
        widen_range(v, &low, &high);
        int32_t lower_shifts[N / 8], upper_shifts[N / 8];
        ZAU_UNROLLED
        for (int32_t k = 0; k < N / 8; ++k) {
            lower_shifts[k] = kStage1Shift[N * r + 8 * k];
            upper_shifts[k] = kStage1Shift[N * r + 8 * k + 4];
        }
        const Sums lo = shift_right_blocks(multiply_add(interleave_low(v, one), Lanes::load(pairs + 2 * N * r)), lower_shifts);
        Sums hi = shift_right_blocks(multiply_add(interleave_high(v, one), Lanes::load(pairs + 2 * N * r + N)), upper_shifts);
        if (r == kRegisters - 1) hi = hi + shift_left<1>(hi & Sums::only_last());
        bp[r] = pack_saturated(lo, hi);
        widen_range(bp[r], &low, &high);
    }

    // Stage 2: c, d from b[0..7] and b[15..8], e, f from b'[0..7] and b'[15..8].
    Lanes first[kRegisters], second[kRegisters];
    split_halves(b, bp, first, second);
    Butterflies<N> g;
    ZAU_UNROLLED
    for (int32_t r = 0; r < kRegisters; ++r) {
        const Lanes reversed = reverse_blocks(second[r]);
        g.ce[r] = add_saturated(first[r], reversed);
        g.df[r] = sub_saturated(first[r], reversed);
        widen_range(g.ce[r], &low, &high);
        widen_range(g.df[r], &low, &high);
    }
    g.at_limits = reaches_limits(low, high);
    return g;
}

// A[m] = start + sum over p of (pair p of g against pair p of row m) >> 6, m = 0..7, for each
// block of g.
template <int P, int N>
ZAU_LANES_INLINE void accumulate_pair(Int16Lanes<N> g, const int16_t (*pairs)[16], Wide<N>* acc) {
    const Int16Lanes<N> gp = broadcast_pair<P>(g);
    acc->lo = acc->lo + shift_right<6>(multiply_add(gp, Int16Lanes<N>::load_aligned(pairs[0])));
    acc->hi = acc->hi + shift_right<6>(multiply_add(gp, Int16Lanes<N>::load_aligned(pairs[1])));
    hold(acc->lo);
    hold(acc->hi);
}

template <int N>
ZAU_LANES_INLINE Wide<N> matrix_product(Int16Lanes<N> g, const int16_t (*pairs)[2][16], Int32Lanes<N / 2> start) {
    Wide<N> acc{start, start};
    accumulate_pair<0>(g, pairs[0], &acc);
    accumulate_pair<1>(g, pairs[1], &acc);
    accumulate_pair<2>(g, pairs[2], &acc);
    accumulate_pair<3>(g, pairs[3], &acc);
    return acc;
}

// The products of block K of a 16-value vector held in registers of N lanes.
template <int K, int N>
ZAU_LANES_INLINE Wide<8> block_of(const Wide<N>* products) {
    constexpr int32_t kPerRegister = N / 8;
    const Wide<N>& w = products[K / kPerRegister];
    return {block<K % kPerRegister>(w.lo), block<K % kPerRegister>(w.hi)};
}

// sat16(a >> 9) for the eight sums of lo and hi, which carry the rounding term 256.
ZAU_LANES_INLINE Int16x8 y_of(Int32x4 lo, Int32x4 hi) { return pack_saturated(shift_right<9>(lo), shift_right<9>(hi)); }

// Y[k] = -(sum over n of x[n] cos((2n + 1) k pi / 64)), k = 0..31, comes from the matrix
// products A_c, A_d (M2, M4) and A_e, A_f (M2, M4): Y[4m] from A_c, Y[4m + 2] from A_d,
// Y[4m + 1] from A_e[m] + A_f[m], Y[4m + 3] from A_e[m + 1] + A_f[m] with A_e[8] = 0. These
// are Y[4m + 1] and Y[4m + 3], with the rounding term in A_f.
ZAU_LANES_INLINE void odd_y(const Wide<8>& ae, const Wide<8>& af, Int16x8* y1, Int16x8* y3) {
    *y1 = y_of(ae.lo + af.lo, ae.hi + af.hi);
    *y3 = y_of(next_lanes(ae.lo, ae.hi) + af.lo, next_lanes(ae.hi, Int32x4::zero()) + af.hi);
}

// y[0..3] (Y in order, eight values each) from Y[4m], Y[4m + 1], Y[4m + 2] and Y[4m + 3].
ZAU_LANES_INLINE void interleave_y(Int16x8 y0, Int16x8 y1, Int16x8 y2, Int16x8 y3, Int16x8* y) {
    const Int16x8 y01_lo = interleave_low(y0, y1);
    const Int16x8 y01_hi = interleave_high(y0, y1);
    const Int16x8 y23_lo = interleave_low(y2, y3);
    const Int16x8 y23_hi = interleave_high(y2, y3);
    y[0] = interleave_pairs_low(y01_lo, y23_lo);
    y[1] = interleave_pairs_high(y01_lo, y23_lo);
    y[2] = interleave_pairs_low(y01_hi, y23_hi);
    y[3] = interleave_pairs_high(y01_hi, y23_hi);
}

// Y from the butterflies, y[0..3] (eight values each).
template <int N>
ZAU_LANES_INLINE void dct_y(const Butterflies<N>& g, const SynthesisSimdTables& tables, Int16x8* y) {
    using Sums = Int32Lanes<N / 2>;
    const Sums bias = Sums::splat(256);
    Wide<N> ace[kRegisters16<N>], adf[kRegisters16<N>];
    ZAU_UNROLLED
    for (int32_t r = 0; r < kRegisters16<N>; ++r) {
        ace[r] = matrix_product(g.ce[r], tables.m2, Sums::zero());
        adf[r] = matrix_product(g.df[r], tables.m4, bias);
    }
    const Wide<8> ac = block_of<0>(ace);
    const Wide<8> ad = block_of<0>(adf);
    const Int32x4 bias4 = Int32x4::splat(256);
    const Int16x8 y0 = y_of(ac.lo + bias4, ac.hi + bias4);
    const Int16x8 y2 = y_of(ad.lo, ad.hi);
    Int16x8 y1, y3;
    odd_y(block_of<1>(ace), block_of<1>(adf), &y1, &y3);
    interleave_y(y0, y1, y2, y3, y);
}

// The new V vector from Y, eight blocks of eight values: V[0..15] = -Y[16..31] (saturated),
// V[16] = 0, V[17..47] = Y[31..1], V[48..63] = Y[0..15].
ZAU_LANES_INLINE void v_vector(const Int16x8* y, Int16x8* v) {
    v[0] = negate_saturated(y[2]);
    v[1] = negate_saturated(y[3]);
    // z = Y[1..31] followed by 0; V[16 + k] = z[31 - k].
    v[2] = reverse(next_lanes(y[3], Int16x8::zero()));
    v[3] = reverse(next_lanes(y[2], y[3]));
    v[4] = reverse(next_lanes(y[1], y[2]));
    v[5] = reverse(next_lanes(y[0], y[1]));
    v[6] = y[0];
    v[7] = y[1];
}

// Adds tap t's pair sums, shifted, for the outputs j..j + G N - 1 (G registers): each pair
// (V[128t + j], V[128t + 96 + j]), as entry 2t of the ring holds it, against the window pair
// that `window` holds in the same order. `entries` is the newest entry, followed in order by the
// older ones (the ring's copy past its end spares the wrap); they start at multiples of 64
// values, aligned as the ring is.
template <int Shift, int N, int G>
ZAU_LANES_INLINE void accumulate_tap(const int16_t* entries, int32_t tap, int32_t j, const int16_t* window, Wide<N>* acc) {
    using Lanes = Int16Lanes<N>;
    const int16_t* pairs = entries + 128 * tap + 2 * j;
    ZAU_UNROLLED
    for (int32_t k = 0; k < G; ++k) {
        const int16_t* p = pairs + 2 * N * k;
        const int16_t* w = window + 2 * N * k;
        acc[k].lo = acc[k].lo + shift_right<Shift>(multiply_add(Lanes::load_aligned(p), Lanes::load(w)));
        acc[k].hi = acc[k].hi + shift_right<Shift>(multiply_add(Lanes::load_aligned(p + N), Lanes::load(w + N)));
        hold(acc[k].lo);
        hold(acc[k].hi);
    }
}

// How the windowing is laid out over the vector registers: with sixteen (x86-64) one pass sums
// all 32 outputs; with eight (i386) a pass sums two registers' worth, so that its four sums,
// the two values read and their copy stay in registers, at the cost of a second pass that
// finds the ring's vectors again.
enum class RegisterFile { sixteen, eight };

// Registers of outputs that one pass of the windowing sums.
template <int N, RegisterFile F>
constexpr int32_t kWindowRegisters = F == RegisterFile::eight ? 2 : 32 / N;

// Where a slot's 32 PCM samples go: one channel's alone, or channel 1's interleaved with
// channel 0's (`left`, already synthesised) into the frame's stereo PCM.
struct MonoOutput {
    int16_t* out;

    template <int N>
    ZAU_LANES_INLINE void put(int32_t j, Int16Lanes<N> pcm) const {
        store(out + j, pcm);
    }
    void plain(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch) const {
        synthesize_slot(samples, count, ring, ch, out);
    }
};

struct RightOutput {
    const int16_t* left;
    int16_t* out;

    template <int N>
    ZAU_LANES_INLINE void put(int32_t j, Int16Lanes<N> pcm) const {
        store_interleaved(out + 2 * j, Int16Lanes<N>::load(left + j), pcm);
    }
    void plain(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t) const {
        synthesize_right_slot(samples, count, ring, left, out);
    }
};

// PCM samples j..j + G N - 1 = sat16((acc + 32) >> 6), acc = sum over the taps of the pair sums
// shifted by 9 (7 for taps 3 and 4, whose window values carry two fraction bits less).
template <int N, int G, typename Output>
ZAU_LANES_INLINE void window_outputs(const int16_t* entries, int32_t j, const int16_t (*window)[64], const Output& output) {
    using Sums = Int32Lanes<N / 2>;
    const Sums bias = Sums::splat(32);
    Wide<N> acc[G];
    ZAU_UNROLLED
    for (int32_t k = 0; k < G; ++k) acc[k] = {bias, bias};
    accumulate_tap<9, N, G>(entries, 0, j, window[0] + 2 * j, acc);
    accumulate_tap<9, N, G>(entries, 1, j, window[1] + 2 * j, acc);
    accumulate_tap<9, N, G>(entries, 2, j, window[2] + 2 * j, acc);
    accumulate_tap<7, N, G>(entries, 3, j, window[3] + 2 * j, acc);
    accumulate_tap<7, N, G>(entries, 4, j, window[4] + 2 * j, acc);
    accumulate_tap<9, N, G>(entries, 5, j, window[5] + 2 * j, acc);
    accumulate_tap<9, N, G>(entries, 6, j, window[6] + 2 * j, acc);
    accumulate_tap<9, N, G>(entries, 7, j, window[7] + 2 * j, acc);
    ZAU_UNROLLED
    for (int32_t k = 0; k < G; ++k) output.put(j + N * k, pack_saturated_in_order(shift_right<6>(acc[k].lo), shift_right<6>(acc[k].hi)));
}

// The new entry of the ring: V[0..31] of the new vector paired with V[32..63] of the previous
// one, which upper_half holds and then gets the new one's; in whole registers, so that the
// windowing's loads of it forward, and its copy.
template <int N>
ZAU_LANES_INLINE void store_entry(const Int16x8* v, int16_t* upper_half, int16_t* entry) {
    Int16x8 pairs[8];
    ZAU_UNROLLED
    for (int32_t k = 0; k < 4; ++k) {
        const Int16x8 previous = Int16x8::load_aligned(upper_half + 8 * k);
        pairs[2 * k] = interleave_low(v[k], previous);
        pairs[2 * k + 1] = interleave_high(v[k], previous);
        store(upper_half + 8 * k, v[4 + k]);
    }
    ZAU_UNROLLED
    for (int32_t k = 0; k < 64 / N; ++k) {
        const Int16Lanes<N> part = Int16Lanes<N>::from_blocks(pairs + (N / 8) * k);
        store(entry + N * k, part);
        store(entry + SynthesisRing::kSize + N * k, part);
    }
}

// The slot synthesis of polyphase.h in registers of N lanes, laid out for register file F.
template <int N, RegisterFile F, typename Output>
ZAU_LANES_INLINE void synthesize_slot_in_lanes(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch,
                                               const Output& output) {
    const SynthesisSimdTables& tables = synthesis_simd_tables();
    const Butterflies<N> g = butterflies<N>(samples, count, tables);
    if (g.at_limits) {
        output.plain(samples, count, ring, ch);
        return;
    }
    const int32_t o = ring.advance(ch);
    int16_t* entries = ring.values[ch] + o;
    Int16x8 y[4];
    dct_y<N>(g, tables, y);
    Int16x8 v[8];
    v_vector(y, v);
    store_entry<N>(v, ring.upper_half[ch], entries);
    constexpr int32_t kPass = N * kWindowRegisters<N, F>;
    ZAU_UNROLLED
    for (int32_t j = 0; j < 32; j += kPass) window_outputs<N, kWindowRegisters<N, F>>(entries, j, tables.window, output);
}

}  // namespace
}  // namespace zau

#if defined(ZAU_SYNTHESIS_FOR_AVX2)
ZAU_AVX2_END
#endif

#endif  // ZAU_INT16_LANES
