// The filterbank's lane widths against each other, bit for bit: granule sequences of every block
// kind and every subband count (so every number of lanes in a group's last register), from
// tiny to far beyond the largest headroom, each one through the four-lane form and the
// eight-lane one; samples, overlap, counts and the synthesis headroom must all agree.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "layer3/layer3_channels.h"
#include "layer3/requantize.h"
#include "synthesis/hybrid_filterbank.h"

namespace {

struct Records : zau::Layer3Channels {
    float imdct_overlap[2][576];
    zau::SynthesisRing synthesis;
};

struct BlockKind {
    int block_type;
    bool mixed;
};

class HybridVariants : public ::testing::Test {
protected:
    void SetUp() override {
        zau::build_requant_tables();
        for (auto& records : records_) {
            records = std::make_unique<Records>();
            std::memset(static_cast<void*>(records.get()), 0, sizeof(Records));
            records->synthesis.clear();
        }
    }

    // One granule of `subbands` subbands of values up to `magnitude` (and unrelated values
    // beyond them, which must be ignored) through both variants.
    void run(const BlockKind& kind, int subbands, float magnitude) {
        std::uniform_real_distribution<float> value(-magnitude, magnitude);
        float xr[576];
        for (int i = 0; i < 576; ++i) xr[i] = i < 18 * subbands ? value(random_) : 1.0e6f;
        const zau::HybridVariant variants[2] = {zau::HybridVariant::sse2, zau::HybridVariant::avx2};
        for (int v = 0; v < 2; ++v) {
            Records& r = *records_[v];
            r.side_info.window_switching_flag[0][0] = kind.block_type != 0;
            r.side_info.block_type[0][0] = kind.block_type;
            r.side_info.mixed_block_flag[0][0] = kind.mixed;
            std::memcpy(r.xr[0], xr, sizeof xr);
            r.subband_count[0] = subbands;
            for (auto& slot : r.hybrid_out[0]) std::fill(slot, slot + 32, int16_t{0x5A5A});
            const zau::HybridChannel channel{r.xr[0], r.imdct_overlap[0], r.hybrid_out[0], r.subband_count[0],
                                             r.prev_subband_count[0]};
            zau::hybrid_synthesis_variant(variants[v], r.side_info, 0, 0, channel, r.synthesis);
        }
        const Records& four = *records_[0];
        const Records& eight = *records_[1];
        ASSERT_EQ(four.subband_count[0], eight.subband_count[0]);
        ASSERT_EQ(four.prev_subband_count[0], eight.prev_subband_count[0]);
        ASSERT_EQ(four.synthesis.headroom[0], eight.synthesis.headroom[0]);
        for (int n = 0; n < 18; ++n) {
            for (int sb = 0; sb < 32; ++sb) {
                ASSERT_EQ(four.hybrid_out[0][n][sb], eight.hybrid_out[0][n][sb]) << "slot " << n << ", subband " << sb;
            }
        }
        ASSERT_EQ(std::memcmp(four.imdct_overlap[0], eight.imdct_overlap[0], sizeof four.imdct_overlap[0]), 0);
        ASSERT_EQ(std::memcmp(four.synthesis.values, eight.synthesis.values, sizeof four.synthesis.values), 0);
        ++granules_;
    }

    std::unique_ptr<Records> records_[2];
    std::mt19937 random_{2024};
    int granules_ = 0;
};

TEST_F(HybridVariants, EightLanesGiveTheValuesOfFour) {
    if (!zau::hybrid_variant_runs(zau::HybridVariant::avx2)) GTEST_SKIP() << "this CPU or build has no AVX2";
    const BlockKind kinds[] = {{0, false}, {1, false}, {2, false}, {3, false}, {2, true}, {1, true}, {3, true}};
    // From denormal values through those that raise the headroom (and let it fall again) to
    // those beyond its largest setting.
    const float magnitudes[] = {1.0e-40f, 1.0f, 700.0f, 3.0e4f, 2.0e5f, 1.0e6f, 5.0e7f, 1.0e9f, 1.0e33f, 100.0f};
    for (const float magnitude : magnitudes) {
        for (const BlockKind& kind : kinds) {
            // Counts that rise and fall, so that the previous granule's overlap extends some.
            for (const int subbands : {32, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 9,  3,  24, 17, 31}) {
                SCOPED_TRACE(testing::Message() << "block type " << kind.block_type << (kind.mixed ? " mixed" : "")
                                                << ", subbands " << subbands << ", magnitude " << magnitude);
                run(kind, subbands, magnitude);
            }
        }
    }
    EXPECT_GT(granules_, 0);
}

}  // namespace
