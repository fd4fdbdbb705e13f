// Every SIMD variant of the slot synthesis that this CPU runs against the plain integer code:
// identical output, ring and offset, slot after slot, on random, loud and saturating input,
// with every subband count; every stage-1 product of the DCT over every difference of two
// 16-bit samples; the saturating lane operations and the range that flags the slots the plain
// code must take over their whole input range; and the pack around every edge of its range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "synthesis/int16_lanes.h"
#include "synthesis/int16_lanes_avx2.h"
#include "synthesis/polyphase.h"
#include "synthesis/synthesis_avx2.h"
#include "synthesis/synthesis_dispatch.h"
#include "synthesis/synthesis_sse2.h"

namespace {

using zau::SlotSynthesis;
using zau::SynthesisVariant;
using Slot = std::array<int16_t, 32>;

// One channel's history under one variant.
struct Channel {
    SlotSynthesis synthesize;
    zau::SynthesisRing history{};

    Slot slot(Slot samples, int32_t count) {
        Slot out{};
        synthesize(samples.data(), count, history, 0, out.data());
        return out;
    }
    int32_t offset() const { return history.offset[0]; }
    // The whole history: the ring with its copy, and the upper half of the newest vector.
    std::vector<int16_t> ring() const {
        std::vector<int16_t> all(history.values[0], history.values[0] + zau::SynthesisRing::kStored);
        all.insert(all.end(), std::begin(history.upper_half[0]), std::end(history.upper_half[0]));
        return all;
    }
};

enum class Input { random, quiet, moderate, graded, high_pair, extremes, pair_minimum, alternating };

// A slot of input of the given kind. Loud kinds (random, extremes, alternating) push the DCT's
// butterflies beyond 16 bits, where the SIMD variants hand the slot to the plain code; quiet and
// moderate ones stay inside; graded slots (each of its own loudness) and high_pair (one loud
// pair of subbands around the middle, where the stage-1 factors are largest) land on both sides
// of that edge, often just beyond it. `extremes` mixes full-scale values of both signs and zero;
// `pair_minimum` makes butterfly values of exactly -32768 in adjacent pairs, which would meet
// row 0 of M2 in the one product pair that reaches 2^31 (the SIMD variants leave such slots,
// exact but at the limit, to the plain code); `alternating` flips the sign of full scale
// from subband to subband.
Slot make_slot(Input kind, std::mt19937& rng) {
    Slot x{};
    std::uniform_int_distribution<int32_t> any(-32768, 32767);
    std::uniform_int_distribution<int32_t> small(-3000, 3000);
    std::uniform_int_distribution<int32_t> medium(-8000, 8000);
    std::uniform_int_distribution<int32_t> positive(0, 3000);
    std::uniform_int_distribution<int32_t> pick(0, 2);
    const bool flip = pick(rng) == 0;
    std::uniform_int_distribution<int32_t> loudness(100, 20000);
    const int32_t level = loudness(rng);
    std::uniform_int_distribution<int32_t> graded(-level, level);
    for (int32_t i = 0; i < 32; ++i) {
        switch (kind) {
            case Input::random: x[i] = static_cast<int16_t>(any(rng)); break;
            case Input::quiet: x[i] = static_cast<int16_t>(small(rng)); break;
            case Input::moderate: x[i] = static_cast<int16_t>(i < 8 ? medium(rng) : small(rng) / 4); break;
            case Input::extremes: x[i] = static_cast<int16_t>(pick(rng) == 0 ? -32768 : (pick(rng) == 0 ? 32767 : 0)); break;
            case Input::graded: x[i] = static_cast<int16_t>(graded(rng)); break;
            case Input::high_pair: x[i] = static_cast<int16_t>(i >= 12 && i < 20 ? graded(rng) / 2 : 0); break;
            case Input::pair_minimum: break;
            case Input::alternating: x[i] = static_cast<int16_t>(((i & 1) != flip) ? -32768 : 32767); break;
        }
    }
    if (kind == Input::pair_minimum) {
        // b[i] = x[i] + x[31 - i] = -32768 (or small and positive) for i < 8, b[8..15] = 0: the
        // stage-2 sums c[i] = b[i] are -32768 without leaving the 16-bit range.
        for (int32_t i = 0; i < 8; ++i) {
            const bool minimum = pick(rng) != 0;
            x[i] = static_cast<int16_t>(minimum ? -16384 : positive(rng));
            x[31 - i] = minimum ? x[i] : static_cast<int16_t>(positive(rng));
        }
    }
    return x;
}

const char* variant_name(SynthesisVariant variant) {
    switch (variant) {
        case SynthesisVariant::plain: return "plain";
        case SynthesisVariant::sse2: return "sse2";
        case SynthesisVariant::avx2: return "avx2";
        case SynthesisVariant::sse2_8reg: return "sse2_8reg";
    }
    return "?";
}

class SynthesisSimd : public testing::TestWithParam<SynthesisVariant> {
protected:
    void SetUp() override {
        zau::build_synthesis_window();
        synthesize_ = zau::synthesis_variant(GetParam());
        if (!synthesize_) GTEST_SKIP() << variant_name(GetParam()) << " is not available on this CPU or build";
    }
    SlotSynthesis synthesize_ = nullptr;
};

// 40 slots per count (the ring turns over 2.5 times), every count 0..32, each input kind; the
// two channels run side by side from a cleared history and must agree on every output sample
// and on the whole history after every slot.
TEST_P(SynthesisSimd, MatchesPlainCode) {
    const Input kinds[] = {Input::random,    Input::quiet,    Input::moderate,     Input::graded,
                           Input::high_pair, Input::extremes, Input::pair_minimum, Input::alternating};
    for (const Input kind : kinds) {
        std::mt19937 rng(1234 + static_cast<uint32_t>(kind));
        Channel plain{zau::synthesis_variant(SynthesisVariant::plain)};
        Channel simd{synthesize_};
        for (int32_t count = 0; count <= 32; ++count) {
            for (int32_t slot = 0; slot < 40; ++slot) {
                const Slot x = make_slot(kind, rng);
                const Slot expected = plain.slot(x, count);
                const Slot actual = simd.slot(x, count);
                const std::string where = "input kind " + std::to_string(static_cast<int>(kind)) + ", count " +
                                          std::to_string(count) + ", slot " + std::to_string(slot);
                ASSERT_EQ(actual, expected) << where;
                ASSERT_EQ(simd.offset(), plain.offset()) << where;
                ASSERT_EQ(simd.ring(), plain.ring()) << where;
            }
        }
    }
}

// A history left by loud input decays through quiet and empty slots the same way.
TEST_P(SynthesisSimd, MatchesPlainCodeFromLoudHistoryIntoSilence) {
    std::mt19937 rng(99);
    Channel plain{zau::synthesis_variant(SynthesisVariant::plain)};
    Channel simd{synthesize_};
    for (int32_t slot = 0; slot < 64; ++slot) {
        const Slot x = make_slot(slot < 16 ? Input::extremes : Input::quiet, rng);
        const int32_t count = slot < 32 ? 32 : (slot < 48 ? 27 : 0);
        ASSERT_EQ(simd.slot(x, count), plain.slot(x, count)) << "slot " << slot;
        ASSERT_EQ(simd.ring(), plain.ring()) << "slot " << slot;
    }
}

// Each stage-1 product b'[i] alone, over every difference v = x[i] - x[31 - i] of two 16-bit
// samples (x[i] = floor(v / 2), so that b[i] is 0 or -1), from a cleared history: the new V
// vector and the output must be the plain code's. Products past 16 bits must be noticed
// however their low 16 bits look (b'[15] = 3 x 54613 = 163839 = 0x27FFF at v = 16078).
TEST_P(SynthesisSimd, EveryStage1ProductMatchesPlainCode) {
    const SlotSynthesis plain_synthesis = zau::synthesis_variant(SynthesisVariant::plain);
    for (int32_t i = 0; i < 16; ++i) {
        int32_t wrong = 0;
        std::string first;
        for (int32_t v = -65535; v <= 65535; ++v) {
            Slot x{};
            x[i] = static_cast<int16_t>(v >> 1);
            x[31 - i] = static_cast<int16_t>((v >> 1) - v);
            Channel plain{plain_synthesis};
            Channel simd{synthesize_};
            if (simd.slot(x, 32) != plain.slot(x, 32) || simd.ring() != plain.ring()) {
                if (wrong++ == 0) first = std::to_string(v);
            }
        }
        EXPECT_EQ(wrong, 0) << "b'[" << i << "]: " << wrong << " differences differ from the plain code, first " << first;
    }
}

// One slot at the edge of b'[15] amid a history of moderate slots and followed by quiet ones:
// subbands 15, 16 = +8039, -8039 give b'[15] = 163839 (0x27FFF) and -4824, 4823 give
// b'[15] = -98304 (0xFFFE8000), values whose low 16 bits alone are in range.
TEST_P(SynthesisSimd, EdgeOfStage1ProductMatchesPlainCode) {
    const std::array<std::array<int16_t, 2>, 2> edges = {{{8039, -8039}, {-4824, 4823}}};
    for (const auto& edge : edges) {
        SCOPED_TRACE("subbands 15, 16 = " + std::to_string(edge[0]) + ", " + std::to_string(edge[1]));
        std::mt19937 rng(7);
        Channel plain{zau::synthesis_variant(SynthesisVariant::plain)};
        Channel simd{synthesize_};
        for (int32_t slot = 0; slot < 40; ++slot) {
            Slot x = make_slot(slot < 20 ? Input::moderate : Input::quiet, rng);
            if (slot == 20) {
                x = Slot{};
                x[15] = edge[0];
                x[16] = edge[1];
            }
            const Slot expected = plain.slot(x, 32);
            const Slot actual = simd.slot(x, 32);
            EXPECT_EQ(actual, expected) << "slot " << slot;
            EXPECT_EQ(simd.ring(), plain.ring()) << "slot " << slot;
            if (actual != expected || simd.ring() != plain.ring()) break;
        }
    }
}

// Channel 1's slot written beside channel 0's PCM: the same samples in the odd places as the
// plain code gives, channel 0's unchanged in the even ones, slot after slot (so on loud input
// through the plain code's part too), and the same history of channel 1.
TEST_P(SynthesisSimd, RightSlotMatchesPlainCode) {
    const zau::RightSlotSynthesis right = zau::right_synthesis_variant(GetParam());
    ASSERT_NE(right, nullptr);
    const Input kinds[] = {Input::random, Input::moderate, Input::graded, Input::extremes, Input::pair_minimum};
    for (const Input kind : kinds) {
        std::mt19937 rng(555 + static_cast<uint32_t>(kind));
        zau::SynthesisRing plain{}, simd{};
        for (int32_t slot = 0; slot < 200; ++slot) {
            const int32_t count = slot % 33;
            const Slot left = make_slot(Input::random, rng);
            Slot x = make_slot(kind, rng);
            Slot expected{};
            zau::synthesize_slot(x.data(), count, plain, 1, expected.data());
            std::array<int16_t, 64> pcm{};
            right(x.data(), count, simd, left.data(), pcm.data());
            const std::string where = "input kind " + std::to_string(static_cast<int>(kind)) + ", slot " + std::to_string(slot);
            for (int32_t j = 0; j < 32; ++j) {
                ASSERT_EQ(pcm[2 * j], left[j]) << where << ", sample " << j;
                ASSERT_EQ(pcm[2 * j + 1], expected[j]) << where << ", sample " << j;
            }
            ASSERT_EQ(simd.offset[1], plain.offset[1]) << where;
            ASSERT_TRUE(std::equal(simd.values[1], simd.values[1] + zau::SynthesisRing::kStored, plain.values[1])) << where;
            ASSERT_TRUE(std::equal(std::begin(simd.upper_half[1]), std::end(simd.upper_half[1]), plain.upper_half[1])) << where;
        }
    }
}

TEST(SynthesisDispatch, ChoosesAnAvailableVariantAndKeepsIt) {
    const SlotSynthesis chosen = zau::fastest_slot_synthesis();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(zau::fastest_slot_synthesis(), chosen);
    bool listed = false;
    for (const SynthesisVariant variant :
         {SynthesisVariant::plain, SynthesisVariant::sse2, SynthesisVariant::avx2, SynthesisVariant::sse2_8reg}) {
        listed = listed || zau::synthesis_variant(variant) == chosen;
    }
    EXPECT_TRUE(listed);
    EXPECT_NE(zau::synthesis_variant(SynthesisVariant::plain), nullptr);
    EXPECT_EQ(zau::fastest_slot_syntheses().slot, chosen);
    EXPECT_NE(zau::fastest_slot_syntheses().right_slot, nullptr);
}

#if ZAU_SYNTHESIS_SSE2
// A saturating 16-bit lane operation of one lane width, a against each of the 65536 values of
// b, one register at a time: the results, and for each register whether the range of its
// results reached -32768 or 32767.
using LaneOperation = void (*)(int16_t a, const int16_t* b, int16_t* result, bool* flagged);

template <zau::Int16x8 (*Saturating)(zau::Int16x8, zau::Int16x8)>
void sse2_lanes(int16_t a, const int16_t* b, int16_t* result, bool* flagged) {
    const zau::Int16x8 va = zau::Int16x8::splat(a);
    for (int32_t k = 0; k < 65536; k += 8) {
        const zau::Int16x8 r = Saturating(va, zau::Int16x8::load(b + k));
        zau::store(result + k, r);
        zau::Int16x8 low = zau::Int16x8::zero(), high = zau::Int16x8::zero();
        zau::widen_range(r, &low, &high);
        flagged[k / 8] = zau::reaches_limits(low, high);
    }
}

#if ZAU_SYNTHESIS_AVX2
template <zau::Int16x16 (*Saturating)(zau::Int16x16, zau::Int16x16)>
ZAU_AVX2 void avx2_lanes(int16_t a, const int16_t* b, int16_t* result, bool* flagged) {
    const zau::Int16x16 va = zau::Int16x16::splat(a);
    for (int32_t k = 0; k < 65536; k += 16) {
        const zau::Int16x16 r = Saturating(va, zau::Int16x16::load(b + k));
        zau::store(result + k, r);
        zau::Int16x16 low = zau::Int16x16::zero(), high = zau::Int16x16::zero();
        zau::widen_range(r, &low, &high);
        flagged[k / 16] = zau::reaches_limits(low, high);
    }
}
#endif

struct SaturatingCase {
    const char* name;
    SynthesisVariant variant;
    int32_t lanes;
    bool subtract;
    LaneOperation operation;
};

const SaturatingCase kSaturatingCases[] = {
    {"sse2_add", SynthesisVariant::sse2, 8, false, sse2_lanes<zau::add_saturated>},
    {"sse2_sub", SynthesisVariant::sse2, 8, true, sse2_lanes<zau::sub_saturated>},
#if ZAU_SYNTHESIS_AVX2
    {"avx2_add", SynthesisVariant::avx2, 16, false, avx2_lanes<zau::add_saturated>},
    {"avx2_sub", SynthesisVariant::avx2, 16, true, avx2_lanes<zau::sub_saturated>},
#endif
};

void PrintTo(const SaturatingCase& c, std::ostream* os) { *os << c.name; }

class SaturatingLanes : public testing::TestWithParam<SaturatingCase> {};

// Over every pair of 16-bit operands: each lane holds the exact sum or difference saturated,
// and a register's range is flagged exactly when one of its exact results lies outside
// -32767..32766 (beyond 16 bits, or at a limit). b runs up (a + b) or down (a - b) through all
// 16-bit values, so the exact results for one a are consecutive: for b[k] it is n - 65536 with
// n = a + 32768 + k (+ 1 for a - b), and n indexes the expected tables.
TEST_P(SaturatingLanes, SaturateAndFlagTheResultsAtOrBeyondTheLimits) {
    const SaturatingCase& c = GetParam();
    if (!zau::synthesis_variant(c.variant)) GTEST_SKIP() << c.name << " is not available on this CPU";
    std::vector<int16_t> saturated(131072);
    std::vector<bool> outside(131072);
    for (int32_t n = 0; n < 131072; ++n) {
        const int32_t exact = n - 65536;
        saturated[n] = static_cast<int16_t>(exact < -32768 ? -32768 : (exact > 32767 ? 32767 : exact));
        outside[n] = exact < -32767 || exact > 32766;
    }
    const size_t registers = static_cast<size_t>(65536 / c.lanes);
    std::vector<int16_t> b(65536), result(65536);
    std::unique_ptr<bool[]> flagged(new bool[registers]);
    for (int32_t k = 0; k < 65536; ++k) b[k] = static_cast<int16_t>(c.subtract ? 32767 - k : k - 32768);
    for (int32_t a = -32768; a <= 32767; ++a) {
        c.operation(static_cast<int16_t>(a), b.data(), result.data(), flagged.get());
        const size_t first = static_cast<size_t>(a + 32768 + (c.subtract ? 1 : 0));
        bool right = std::equal(result.begin(), result.end(), saturated.begin() + first);
        for (size_t r = 0; r < registers && right; ++r) {
            const auto lanes = outside.begin() + first + r * static_cast<size_t>(c.lanes);
            right = flagged[r] == std::any_of(lanes, lanes + c.lanes, [](bool x) { return x; });
        }
        ASSERT_TRUE(right) << "a = " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, SaturatingLanes, testing::ValuesIn(kSaturatingCases),
                         [](const testing::TestParamInfo<SaturatingCase>& info) { return std::string(info.param.name); });

// The range of one lane width after two registers: `first` holds v in lane j and `inside`
// elsewhere, the second register holds `inside` throughout, or the other way round (when
// `later`); whether the range reached a limit.
using RangeOperation = bool (*)(int16_t v, int32_t j, int16_t inside, bool later);

bool sse2_range(int16_t v, int32_t j, int16_t inside, bool later) {
    int16_t lanes[8];
    std::fill(lanes, lanes + 8, inside);
    lanes[j] = v;
    const zau::Int16x8 with_v = zau::Int16x8::load(lanes);
    const zau::Int16x8 without = zau::Int16x8::splat(inside);
    zau::Int16x8 low = zau::Int16x8::zero(), high = zau::Int16x8::zero();
    zau::widen_range(later ? without : with_v, &low, &high);
    zau::widen_range(later ? with_v : without, &low, &high);
    return zau::reaches_limits(low, high);
}

#if ZAU_SYNTHESIS_AVX2
ZAU_AVX2 bool avx2_range(int16_t v, int32_t j, int16_t inside, bool later) {
    int16_t lanes[16];
    std::fill(lanes, lanes + 16, inside);
    lanes[j] = v;
    const zau::Int16x16 with_v = zau::Int16x16::load(lanes);
    const zau::Int16x16 without = zau::Int16x16::splat(inside);
    zau::Int16x16 low = zau::Int16x16::zero(), high = zau::Int16x16::zero();
    zau::widen_range(later ? without : with_v, &low, &high);
    zau::widen_range(later ? with_v : without, &low, &high);
    return zau::reaches_limits(low, high);
}
#endif

// The checked pack of one lane width with every 32-bit lane of one operand v (lo when `low`,
// else hi) and of the other 0: the 16-bit lanes, and whether their range reached a limit.
using PackOperation = bool (*)(int32_t v, bool low, int16_t* lanes);

bool sse2_pack(int32_t v, bool low, int16_t* lanes) {
    const zau::Int32x4 value = zau::Int32x4::splat(v);
    const zau::Int16x8 packed = zau::pack_saturated(low ? value : zau::Int32x4::zero(), low ? zau::Int32x4::zero() : value);
    zau::store(lanes, packed);
    zau::Int16x8 range_low = zau::Int16x8::zero(), range_high = zau::Int16x8::zero();
    zau::widen_range(packed, &range_low, &range_high);
    return zau::reaches_limits(range_low, range_high);
}

#if ZAU_SYNTHESIS_AVX2
ZAU_AVX2 bool avx2_pack(int32_t v, bool low, int16_t* lanes) {
    const zau::Int32x8 value = zau::Int32x8::splat(v);
    const zau::Int16x16 packed = zau::pack_saturated(low ? value : zau::Int32x8::zero(), low ? zau::Int32x8::zero() : value);
    zau::store(lanes, packed);
    zau::Int16x16 range_low = zau::Int16x16::zero(), range_high = zau::Int16x16::zero();
    zau::widen_range(packed, &range_low, &range_high);
    return zau::reaches_limits(range_low, range_high);
}
#endif

struct WidthCase {
    const char* name;
    SynthesisVariant variant;
    int32_t lanes;
    RangeOperation range;
    PackOperation pack;
};

const WidthCase kWidthCases[] = {
    {"sse2", SynthesisVariant::sse2, 8, sse2_range, sse2_pack},
#if ZAU_SYNTHESIS_AVX2
    {"avx2", SynthesisVariant::avx2, 16, avx2_range, avx2_pack},
#endif
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class LaneRange : public testing::TestWithParam<WidthCase> {};

// Every 16-bit value in every lane, in the first or the second register, beside values of
// either sign inside the range: flagged exactly for -32768 and 32767.
TEST_P(LaneRange, FlagsExactlyTheLimits) {
    const WidthCase& c = GetParam();
    if (!zau::synthesis_variant(c.variant)) GTEST_SKIP() << c.name << " is not available on this CPU";
    for (const int16_t inside : {int16_t{-32767}, int16_t{0}, int16_t{32766}}) {
        for (int32_t j = 0; j < c.lanes; ++j) {
            for (const bool later : {false, true}) {
                for (int32_t v = -32768; v <= 32767; ++v) {
                    const bool limit = v == -32768 || v == 32767;
                    ASSERT_EQ(c.range(static_cast<int16_t>(v), j, inside, later), limit)
                        << "v = " << v << " in lane " << j << (later ? " of the second register" : "") << " beside " << inside;
                }
            }
        }
    }
}

// Every value within 2^20 of 0, of the 16-bit limits' wrap points (v + 2^15 passing 2^31) and
// of either end of the 32-bit range: saturated into the lower four lanes of each block (from
// lo) or the upper four (from hi), the others 0, and flagged exactly when outside
// -32767..32766.
TEST_P(LaneRange, PackFlagsExactlyTheValuesAtOrBeyondTheLimits) {
    const WidthCase& c = GetParam();
    if (!zau::synthesis_variant(c.variant)) GTEST_SKIP() << c.name << " is not available on this CPU";
    const int64_t centres[] = {0, INT32_MAX - 32767, INT32_MIN, INT32_MAX};
    std::vector<int16_t> lanes(static_cast<size_t>(c.lanes));
    for (const int64_t centre : centres) {
        const int64_t first = std::max<int64_t>(centre - (1 << 20), INT32_MIN);
        const int64_t last = std::min<int64_t>(centre + (1 << 20), INT32_MAX);
        for (int64_t wide = first; wide <= last; ++wide) {
            const int32_t v = static_cast<int32_t>(wide);
            const bool outside = v < -32767 || v > 32766;
            const int16_t saturated = static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
            for (const bool low : {true, false}) {
                const bool flagged = c.pack(v, low, lanes.data());
                bool right = flagged == outside;
                for (int32_t j = 0; j < c.lanes; ++j) {
                    const bool from_v = (j % 8 < 4) == low;
                    right = right && lanes[static_cast<size_t>(j)] == (from_v ? saturated : 0);
                }
                ASSERT_TRUE(right) << "v = " << v << (low ? " in lo" : " in hi");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, LaneRange, testing::ValuesIn(kWidthCases),
                         [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });
#endif  // ZAU_SYNTHESIS_SSE2

INSTANTIATE_TEST_SUITE_P(Variants, SynthesisSimd,
                         testing::Values(SynthesisVariant::sse2, SynthesisVariant::avx2, SynthesisVariant::sse2_8reg),
                         [](const testing::TestParamInfo<SynthesisVariant>& info) {
                             return std::string(variant_name(info.param));
                         });

}  // namespace
