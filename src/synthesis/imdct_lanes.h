// The inverse MDCTs of the Layer III hybrid filterbank, written once for any number type with
// float's arithmetic (float, or lanes of several subbands at once, each lane computed exactly as
// float), so that every form gives the same values. Templates only: a file that compiles them
// for a wider target includes this header within that target's region.
#pragma once

#include <cstdint>

// Forced inline and with their loops unrolled whole, so that the lanes of a transform stay in
// registers in the code that uses it.
#if defined(__GNUC__) || defined(__clang__)
#define ZAU_IMDCT_INLINE inline __attribute__((always_inline))
#else
#define ZAU_IMDCT_INLINE inline
#endif

namespace zau {

namespace imdct_detail {

// The 9-point transforms of imdct36: for v[m] = p[2m], m = 0..8,
// e[i] = sum over m of v[m] cos(m (2i + 19) pi/18), i = 0..8. Split by the parity of m, with
// even[i] and odd[i] the sums over even and odd m of v[m] cos(m (2i + 1) pi/18),
// e[i] = even[i] - odd[i] and e[8 - i] = even[i] + odd[i].
// kEvenCos[j][i] = cos(2 (j + 1)(2i + 1) pi/18), kOddCos[j][i] = cos((2j + 1)(2i + 1) pi/18).
constexpr float kEvenCos[4][4] = {
    {0.9396926f, 0.5f, -0.17364818f, -0.76604444f},
    {0.76604444f, -0.5f, -0.9396926f, 0.17364818f},
    {0.5f, -1.0f, 0.5f, 0.5f},
    {0.17364818f, -0.5f, 0.76604444f, -0.9396926f},
};
constexpr float kOddCos[4][4] = {
    {0.9848077f, 0.8660254f, 0.64278764f, 0.34202015f},
    {0.8660254f, 0.0f, -0.8660254f, -0.8660254f},
    {0.64278764f, -0.8660254f, -0.34202015f, 0.9848077f},
    {0.34202015f, -0.8660254f, 0.9848077f, -0.64278764f},
};

// Each pair of outputs is finished before the next is begun, so that few values are live at
// once (eight SSE registers on i386).
template <typename V>
ZAU_IMDCT_INLINE void cosine9(const V* p, V* e) {
#pragma GCC unroll 18
    for (int32_t i = 0; i < 4; ++i) {
        const V even = p[0] + p[4] * kEvenCos[0][i] + p[8] * kEvenCos[1][i] + p[12] * kEvenCos[2][i] + p[16] * kEvenCos[3][i];
        const V odd = p[2] * kOddCos[0][i] + p[6] * kOddCos[1][i] + p[10] * kOddCos[2][i] + p[14] * kOddCos[3][i];
        e[i] = even - odd;
        e[8 - i] = even + odd;
    }
    e[4] = p[0] - p[4] + p[8] - p[12] + p[16];
}

// 1/(2 cos((2i + 19) pi/36)): the weight of the odd part for outputs i and (negated) 18 + i.
constexpr float kOddWeight36[9] = {-5.7368565f,  -1.9318516f,  -1.1831008f, -0.8717234f, -0.70710677f,
                                   -0.61038727f, -0.55168897f, -0.5176381f, -0.5019099f};
// Outputs 4, 13, 22 and 31 are not doubled; imdct_post_scale has 1/(2 cos) there instead.
constexpr float kOutputScale36[9] = {2.0f, 2.0f, 2.0f, 2.0f, 1.0f, 2.0f, 2.0f, 2.0f, 2.0f};

// The 12-point transform: like imdct36 on six inputs, with 3-point transforms using
// cos((2i + 7) pi/6) = -sqrt(3)/2, 0, sqrt(3)/2 and cos((2i + 7) pi/3) = 1/2, -1, 1/2.
constexpr float kHalfSqrt3 = 0.8660254f;
// 1/(2 cos((2i + 7) pi/12)): -1/(2 cos(5 pi/12)), -1/sqrt(2), -1/(2 cos(pi/12)).
constexpr float kOddWeight12[3] = {-1.9318516f, -0.70710677f, -0.5176381f};
// sin(pi/12 (i + 1/2)) / (2 cos((2i + 7) pi/24)): window and post-scale of output i.
constexpr float kWindowScale12[12] = {0.10720636f,  0.5f,  2.3319511f,   -3.039058f,  -1.2071068f,  -0.8143131f,
                                      -0.62484443f, -0.5f, -0.40009958f, -0.3070072f, -0.20710678f, -0.08226233f};

// z[i] = sin(pi/12 (i + 1/2)) * sum over k of x[k] cos((2i + 7)(2k + 1) pi/24), i = 0..11.
template <typename V>
ZAU_IMDCT_INLINE void imdct12(const V* x, V* z) {
    const V a0 = x[0];
    const V a1 = x[1] + x[0];
    const V a2 = x[2] + x[1];
    const V a3 = x[3] + x[2];
    const V a4 = x[4] + x[3];
    const V a5 = x[5] + x[4];
    const V b0 = a1;
    const V b1 = a3 + a1;
    const V b2 = a5 + a3;

    const V even_mid = a0 + 0.5f * a4;
    const V even_side = kHalfSqrt3 * a2;
    const V e0 = even_mid - even_side;
    const V e1 = a0 - a4;
    const V e2 = even_mid + even_side;
    const V odd_mid = b0 + 0.5f * b2;
    const V odd_side = kHalfSqrt3 * b1;
    const V o0 = (odd_mid - odd_side) * kOddWeight12[0];
    const V o1 = (b0 - b2) * kOddWeight12[1];
    const V o2 = (odd_mid + odd_side) * kOddWeight12[2];

    // Outputs 0..5 are antisymmetric and 6..11 symmetric about their middles; the signs are
    // in the scale factors.
    const V u[6] = {e0 + o0, e1 + o1, e2 + o2, e0 - o0, e1 - o1, e2 - o2};
    static constexpr int32_t kSource[12] = {0, 1, 2, 2, 1, 0, 3, 4, 5, 5, 4, 3};
#pragma GCC unroll 18
    for (int32_t i = 0; i < 12; ++i) z[i] = u[kSource[i]] * kWindowScale12[i];
}

}  // namespace imdct_detail

// imdct36 (declared in imdct.h) in every lane.
template <typename V>
ZAU_IMDCT_INLINE void imdct36_lanes(V* in, V* out) {
#pragma GCC unroll 18
    for (int32_t k = 17; k >= 1; --k) in[k] += in[k - 1];
#pragma GCC unroll 18
    for (int32_t m = 8; m >= 1; --m) in[2 * m + 1] += in[2 * m - 1];
    V even[9];
    V odd[9];
    imdct_detail::cosine9(in, even);
    imdct_detail::cosine9(in + 1, odd);
#pragma GCC unroll 18
    for (int32_t i = 0; i < 9; ++i) {
        const V weighted = odd[i] * imdct_detail::kOddWeight36[i];
        const V low = (even[i] + weighted) * imdct_detail::kOutputScale36[i];
        const V high = (even[i] - weighted) * imdct_detail::kOutputScale36[i];
        out[i] = low;
        out[17 - i] = low;
        out[18 + i] = high;
        out[35 - i] = high;
    }
}

// imdct12x3 (declared in imdct.h) in every lane.
template <typename V>
ZAU_IMDCT_INLINE void imdct12x3_lanes(const V* in, V* out) {
    V z[3][12];
#pragma GCC unroll 18
    for (int32_t w = 0; w < 3; ++w) imdct_detail::imdct12(in + 6 * w, z[w]);
#pragma GCC unroll 18
    for (int32_t i = 0; i < 6; ++i) {
        out[i] = V(0.0f);
        out[6 + i] = z[0][i];
        out[12 + i] = z[0][6 + i] + z[1][i];
        out[18 + i] = z[1][6 + i] + z[2][i];
        out[24 + i] = z[2][6 + i];
        out[30 + i] = V(0.0f);
    }
}

}  // namespace zau
