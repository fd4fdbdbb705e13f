// Requantisation and stereo processing against hand-computed values: gains (global gain,
// scale factors, scalefac_scale, pre-emphasis, sub-block gains), the short-block reordering,
// mixed blocks, the subband counts, mid/side and MPEG-1 and LSF intensity stereo, and values
// that no table may be left by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <memory>

#include "layer3/band_tables.h"
#include "layer3/layer3_channels.h"
#include "layer3/requant_bands.h"
#include "layer3/requantize.h"

namespace {

constexpr double kUnit = 16384.0;  // spectral value of 1.0
constexpr double kRootHalf = 0.70710678118654752;

// v^(4/3) with v's sign, on the spectral scale.
double power43(int v) { return std::copysign(std::pow(std::abs(v), 4.0 / 3.0), v) * kUnit; }

class Requantize : public ::testing::Test {
protected:
    void SetUp() override {
        zau::build_requant_tables();
        stream_ = std::make_unique<Records>();
        use_mpeg1();
        for (int ch = 0; ch < 2; ++ch) si().global_gain[0][ch] = 210;
    }

    void use_mpeg1() {  // 44.1 kHz
        stream_->header.id = 1;
        stream_->header.version_id = 3;
        stream_->header.sampling_frequency = 0;
    }
    void use_lsf() {  // 22.05 kHz
        stream_->header.id = 0;
        stream_->header.version_id = 2;
        stream_->header.sampling_frequency = 0;
    }
    void short_blocks(int ch, bool mixed) {
        si().window_switching_flag[0][ch] = 1;
        si().block_type[0][ch] = 2;
        si().mixed_block_flag[0][ch] = mixed;
    }
    // A quantised value at a position in stream order; nonzero_count follows.
    void put(int ch, int position, int v) {
        stream_->huff_values[ch][position] = static_cast<int16_t>(v);
        stream_->nonzero_count[ch] = std::max(stream_->nonzero_count[ch], position + 1);
    }
    void requantize(int ch = 0) { zau::requantize_channel(stream_->header, *stream_, 0, ch); }
    void joint(int mode_extension) {
        stream_->header.mode = 1;
        stream_->header.mode_extension = static_cast<uint8_t>(mode_extension);
        zau::joint_stereo_requantize(stream_->header, *stream_, 0);
    }

    SideInfo& si() { return stream_->side_info; }
    float xr(int ch, int index) const { return stream_->xr[ch][index]; }
    // Every xr value of the channel is zero except the listed indexes.
    void expect_zero_except(int ch, std::initializer_list<int> indexes) const {
        for (int i = 0; i < 576; ++i) {
            if (std::find(indexes.begin(), indexes.end(), i) == indexes.end()) {
                ASSERT_EQ(xr(ch, i), 0.0f) << "channel " << ch << ", index " << i;
            }
        }
    }

    // The requantisation's records: the frame's header and the channel state.
    struct Records : zau::Layer3Channels {
        FrameHeader header{};
    };
    std::unique_ptr<Records> stream_;
};

void expect_value(float got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-30) << "want " << want; }

struct LongGainCase {
    int global_gain;
    int scalefac;
    int scalefac_scale;
    int preflag;
    int band;
    int line;  // a line of that band at 44.1 kHz
    int v;
    double want;
};

TEST_F(Requantize, LongBandGains) {
    const LongGainCase cases[] = {
        {210, 0, 0, 0, 0, 0, 1, kUnit},
        {214, 0, 0, 0, 0, 1, 1, 2 * kUnit},
        {211, 0, 0, 0, 0, 2, 1, kUnit * std::pow(2.0, 0.25)},
        {210, 0, 0, 0, 0, 3, 8, 16 * kUnit},
        {210, 0, 0, 0, 0, 3, -3, -kUnit * std::pow(3.0, 4.0 / 3.0)},
        {210, 0, 0, 0, 0, 3, 8206, power43(8206)},
        {210, 1, 0, 0, 3, 12, 1, kUnit * kRootHalf},  // scale factor step: 1/sqrt(2)
        {210, 1, 1, 0, 3, 15, 1, kUnit / 2},          // scalefac_scale: 1/2 per step
        {210, 3, 1, 0, 9, 44, 1, kUnit / 8},
        {210, 0, 0, 1, 11, 62, 1, kUnit * kRootHalf},           // pre-emphasis 1 in band 11
        {210, 2, 1, 1, 17, 196, 1, kUnit / 32},                 // (2 + 3) << 2
        {210, 5, 0, 1, 5, 20, 1, kUnit * std::pow(2.0, -2.5)},  // no pre-emphasis below band 11
        {255, 0, 0, 0, 0, 0, 1, kUnit * std::pow(2.0, 45 / 4.0)},
        {10, 14, 1, 0, 20, 342, 1, kUnit * std::pow(2.0, -64)},  // exponent -256, the last in the table
        {10, 14, 1, 0, 20, 342, 8206, power43(8206) * std::pow(2.0, -64)},
        {9, 14, 1, 0, 20, 342, 1, 0.0},  // -257: below the table
        {0, 15, 1, 1, 17, 196, 1, 0.0},  // -282
    };
    for (const LongGainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "global_gain " << c.global_gain << ", band " << c.band << ", v " << c.v);
        SetUp();
        si().global_gain[0][0] = c.global_gain;
        si().scalefac[0][0][c.band] = c.scalefac;
        si().scalefac_scale[0][0] = c.scalefac_scale;
        si().preflag[0][0] = c.preflag;
        put(0, c.line, c.v);
        requantize();
        expect_value(xr(0, c.line), c.want);
        expect_zero_except(0, {c.line});
    }
}

TEST_F(Requantize, ShortBlocksAreReorderedWithWindowGains) {
    // 44.1 kHz short bands start at window lines 0, 4, 8, 12, 16, 22, 30, ...; in stream order
    // band b holds its three windows' runs from 3 * start.
    short_blocks(0, false);
    si().subblock_gain[0][0][2] = 1;
    si().scalefac[0][0][3 * 1 + 1] = 1;  // band 1, window 1
    put(0, 0, 1);                        // band 0, window 0, line 0 -> index 0
    put(0, 8, 1);                        // band 0, window 2, line 0 -> index 12, sub-block gain 1
    put(0, 12 + 4 + 3, 1);               // band 1, window 1, line 7 -> 18 + 6 + 1 = 25
    put(0, 66 + 7, -2);                  // band 5, window 0, line 29 -> 18 * 4 + 5 = 77
    requantize();
    expect_value(xr(0, 0), kUnit);
    expect_value(xr(0, 12), kUnit / 4);
    expect_value(xr(0, 25), kUnit * kRootHalf);
    expect_value(xr(0, 77), power43(-2));
    expect_zero_except(0, {0, 12, 25, 77});
}

struct MixedCase {
    bool lsf;
    int long_line, long_slot;     // a line of the last long band below 36 and its slot
    int short_position;           // stream position in short band 3
    int short_index, short_slot;  // where it lands, and its scale factor slot
};

TEST_F(Requantize, MixedBlocksPutLongBandsBelowLine36AndShortBandsFrom3) {
    const MixedCase cases[] = {
        // MPEG-1 44.1 kHz: long bands 0..7 in slots 0..7; band 3 = window lines 12..15, window 1
        // line 14 at 36 + 4 + 2, index 36 + 6 + 2, slot 8 + 1.
        {false, 31, 7, 42, 44, 9},
        // LSF 22.05 kHz: long bands 0..5 in slots 0..5; band 3 = window lines 12..17, window 2
        // line 12 at 36 + 12, index 36 + 12, slot 6 + 2.
        {true, 33, 5, 48, 48, 8},
    };
    for (const MixedCase& c : cases) {
        SCOPED_TRACE(c.lsf ? "LSF" : "MPEG-1");
        SetUp();
        if (c.lsf) use_lsf();
        short_blocks(0, true);
        si().scalefac_scale[0][0] = 1;
        si().scalefac[0][0][c.long_slot] = 1;
        si().scalefac[0][0][c.short_slot] = 2;
        si().subblock_gain[0][0][c.short_slot - (c.lsf ? 6 : 8)] = 1;
        put(0, c.long_line, 1);
        put(0, c.short_position, 1);
        requantize();
        expect_value(xr(0, c.long_line), kUnit / 2);
        expect_value(xr(0, c.short_index), kUnit / 4 / 4);  // scale factor 2, sub-block gain 1
        expect_zero_except(0, {c.long_line, c.short_index});
    }
}

TEST_F(Requantize, MixedBlockBelowLine36HasNoShortPart) {
    short_blocks(0, true);
    put(0, 40, 5);
    put(0, 20, 1);
    stream_->nonzero_count[0] = 21;  // the values from 21 on are not computed
    requantize();
    expect_value(xr(0, 20), kUnit);
    expect_zero_except(0, {20});
    EXPECT_EQ(stream_->subband_count[0], 2);
}

struct CountCase {
    bool short_block;
    int n;
    int subbands;
};

TEST_F(Requantize, SubbandCounts) {
    const CountCase cases[] = {
        {false, 0, 1},    {false, 10, 2}, {false, 100, 7}, {false, 575, 32},
        {false, 576, 32}, {true, 0, 1},   {true, 36, 3},   {true, 576, 32},
    };
    for (const CountCase& c : cases) {
        SetUp();
        if (c.short_block) short_blocks(0, false);
        stream_->nonzero_count[0] = c.n;
        requantize();
        EXPECT_EQ(stream_->subband_count[0], c.subbands) << "n " << c.n << (c.short_block ? " short" : " long");
    }
}

TEST_F(Requantize, ShortCountCoversTheReorderedWindows) {
    // Window 0 of 44.1 kHz short band 11 (window lines 106..135) holds the last value, at line
    // 135: stream position 318 + 29, but index 18 * 22 + 3 in subband 22.
    short_blocks(0, false);
    put(0, 318 + 29, 1);
    requantize();
    expect_value(xr(0, 399), kUnit);
    EXPECT_EQ(stream_->subband_count[0], 23);
}

TEST_F(Requantize, MidSideOnLongAndMixedBlocks) {
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed" : "long");
        SetUp();
        if (mixed) short_blocks(0, true);
        si().scalefac[0][1][2] = 1;  // second channel, long band 2 (lines 8..11)
        put(0, 9, 1);
        put(1, 9, 2);
        // Second channel only. Long: line 220. Mixed: short band 9 starts at 3 * 66 = 198 in
        // stream order, width 18, so 220 is window 1, line 70: index 18 * 11 + 6 + 4.
        put(1, 220, -1);
        joint(2);
        const double m = kUnit;
        const double s = power43(2) * kRootHalf;
        expect_value(xr(0, 9), (m + s) * kRootHalf);
        expect_value(xr(1, 9), (m - s) * kRootHalf);
        const int index = mixed ? 208 : 220;
        expect_value(xr(0, index), -kUnit * kRootHalf);
        expect_value(xr(1, index), kUnit * kRootHalf);
        expect_zero_except(0, {9, index});
        expect_zero_except(1, {9, index});
        // From the larger count, 221; a mixed block also covers short band 9 up to line 84.
        EXPECT_EQ(stream_->subband_count[0], mixed ? 14 : 13);
        EXPECT_EQ(stream_->subband_count[1], stream_->subband_count[0]);
    }
}

struct IntensityCase {
    int is_pos;
    int mode_extension;
    double left, right;
};

TEST_F(Requantize, Mpeg1IntensityPositions) {
    const IntensityCase cases[] = {
        {0, 1, 0.0, 1.0},
        {6, 1, 1.0, 0.0},
        {3, 1, 0.5, 0.5},
        {1, 1, 0.21132487, 0.78867513},
        {5, 3, 0.78867513, 0.21132487},
        {7, 1, 1.0, 0.0},              // illegal, left/right: stays in the first channel
        {7, 3, kRootHalf, kRootHalf},  // illegal, mid/side: mid / sqrt(2) in both
        {12, 1, 1.0, 0.0},             // 8..15 are treated as illegal
        {15, 3, kRootHalf, kRootHalf},
    };
    for (const IntensityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "is_pos " << c.is_pos << ", mode_extension " << c.mode_extension);
        SetUp();
        si().scalefac[0][1][5] = c.is_pos;  // band 5, lines 20..23; the second channel is silent
        si().scalefac[0][0][5] = 1;
        put(0, 21, 2);
        joint(c.mode_extension);
        const double m = power43(2) * kRootHalf;
        expect_value(xr(0, 21), m * c.left);
        expect_value(xr(1, 21), m * c.right);
        expect_zero_except(0, {21});
    }
}

TEST_F(Requantize, IntensityStartsAboveTheSecondChannelsLastBand) {
    // Second channel's last value at line 10 (band 2, lines 8..11): band 2 is coded left/right,
    // band 3 on is intensity. Position 0 would move everything to the second channel.
    put(1, 10, 1);
    put(0, 9, 1);
    put(0, 13, 1);
    joint(1);
    expect_value(xr(0, 9), kUnit);
    expect_value(xr(1, 9), 0.0);
    expect_value(xr(1, 10), kUnit);
    expect_value(xr(0, 13), 0.0);
    expect_value(xr(1, 13), kUnit);
}

struct LsfIntensityCase {
    int is_pos;
    int intensity_scale;
    int mode_extension;
    double left, right;
};

TEST_F(Requantize, LsfIntensityPositions) {
    const LsfIntensityCase cases[] = {
        {0, 0, 1, 1.0, 1.0},
        {3, 0, 1, std::pow(2.0, -2 / 4.0), 1.0},
        {4, 0, 1, 1.0, std::pow(2.0, -2 / 4.0)},
        {4, 1, 1, 1.0, 0.5},
        {1, 1, 3, kRootHalf, 1.0},
        {29, 0, 1, std::pow(2.0, -15 / 4.0), 1.0},
        {30, 1, 1, 1.0, std::pow(2.0, -15 / 2.0)},
        {-7, 0, 1, 1.0, 0.0},              // marked illegal, left/right
        {-7, 1, 3, kRootHalf, kRootHalf},  // marked illegal, mid/side
    };
    for (const LsfIntensityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "is_pos " << c.is_pos << ", scale " << c.intensity_scale);
        SetUp();
        use_lsf();
        si().scalefac_compress[0][1] = 2 * 100 + c.intensity_scale;
        si().scalefac[0][1][4] = c.is_pos;  // band 4, lines 24..29 at 22.05 kHz
        put(0, 25, 1);
        joint(c.mode_extension);
        expect_value(xr(0, 25), kUnit * c.left);
        expect_value(xr(1, 25), kUnit * c.right);
    }
}

TEST_F(Requantize, ShortBlockIntensityIsDecidedPerWindow) {
    // 44.1 kHz short bands: 2 = lines 8..11 (stream 24..35), 4 = 16..21 (48..65),
    // 6 = 30..39 (90..119). The second channel has a value in band 4, window 0 only.
    for (int ch = 0; ch < 2; ++ch) short_blocks(ch, false);
    put(1, 48, 1);  // band 4, window 0, line 16 -> index 18 * 2 + 4
    put(0, 24, 1);  // band 2, window 0: below the second channel's last band, left/right
    put(0, 28, 1);  // band 2, window 1: the second channel has nothing in window 1, intensity
    put(0, 90, 1);  // band 6, window 0: above band 4, intensity
    joint(1);       // positions 0: intensity moves a band to the second channel
    expect_value(xr(0, 20), kUnit);
    expect_value(xr(1, 20), 0.0);
    expect_value(xr(1, 40), kUnit);
    expect_value(xr(0, 26), 0.0);
    expect_value(xr(1, 26), kUnit);
    expect_value(xr(0, 90), 0.0);
    expect_value(xr(1, 90), kUnit);
    expect_zero_except(0, {20});
    expect_zero_except(1, {26, 40, 90});
}

struct TopBandCase {
    const char* name;
    bool lsf;
    bool short_block;
    int below_slot;  // the slot of the band below the top band (window 1 for short blocks)
    int below_is_pos;
    int second_channel;  // a position where the second channel has a value, or -1
    int position;        // the first channel's value in the top band, in stream order
    int index;           // where it lands
    double left, right;
};

TEST_F(Requantize, TopBandTakesThePositionOfTheBandBelow) {
    // The top band carries no scale factor. LSF 22.05 kHz long band 21 = lines 522..575 after
    // band 20 = 464..521; MPEG-1 44.1 kHz short band 12 = window lines 136..191 (stream 408 +
    // 56 w) after band 11, whose window-1 slot is 34; MPEG-1 44.1 kHz long band 21 = lines
    // 418..575 after band 20 = 342..417. In MPEG-1 the top band takes the position of the band
    // below even when that band is coded left/right; in LSF only when it is intensity-coded.
    const TopBandCase cases[] = {
        {"LSF long, band 20 intensity", true, false, 20, 3, -1, 530, 530, kRootHalf, 1.0},
        {"LSF long, band 20 coded left/right", true, false, 20, 3, 470, 530, 530, 1.0, 1.0},
        {"MPEG-1 short, band 11 intensity", false, true, 34, 6, -1, 464, 406, 1.0, 0.0},
        {"MPEG-1 short, band 11 coded left/right", false, true, 34, 6, 364, 464, 406, 1.0, 0.0},
        {"MPEG-1 long, band 20 coded left/right", false, false, 20, 6, 400, 500, 500, 1.0, 0.0},
        {"MPEG-1 long, band 20 intensity", false, false, 20, 6, -1, 500, 500, 1.0, 0.0},
    };
    for (const TopBandCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.lsf) use_lsf();
        for (int ch = 0; ch < 2 && c.short_block; ++ch) short_blocks(ch, false);
        si().scalefac[0][1][c.below_slot] = c.below_is_pos;
        if (c.second_channel >= 0) put(1, c.second_channel, 1);  // band 11 window 1 holds 364
        put(0, c.position, 1);
        joint(1);
        expect_value(xr(0, c.index), kUnit * c.left);
        expect_value(xr(1, c.index), kUnit * c.right);
    }
}

TEST_F(Requantize, MarkedPositionsOutsideJointStereoCountAsMagnitudes) {
    use_lsf();
    si().scalefac[0][1][0] = -3;
    put(1, 0, 1);
    requantize(1);
    expect_value(xr(1, 0), kUnit * std::pow(2.0, -6 / 4.0));
}

TEST_F(Requantize, LongBandGainsInOneCallAreThoseOfEachBand) {
    // Every field at the values a reader gives and beyond (marked and huge scale factors,
    // unmasked gains and flags): the gains of all bands at once, bit for bit those of each band.
    const int slot_values[] = {0, 1, 7, 15, 31, 63, 64, 100, -1, -7, -31, -64, 1 << 30, -(1 << 30), INT32_MIN, INT32_MAX};
    uint32_t state = 1;
    for (const int global_gain : {0, 1, 100, 210, 255, 256, -1}) {
        for (int flags = 0; flags < 4; ++flags) {
            SetUp();
            si().global_gain[0][0] = global_gain;
            si().preflag[0][0] = flags & 1;
            si().scalefac_scale[0][0] = flags & 2 ? 3 : 0;
            for (int round = 0; round < 16; ++round) {
                for (int slot = 0; slot < 64; ++slot) {
                    state = state * 1664525u + 1013904223u;
                    si().scalefac[0][0][slot] = slot_values[(state >> 12) % 16];
                }
                const zau::BandGains gains(si(), 0, 0);
                for (int bands = 0; bands <= 22; ++bands) {
                    float all[22];
                    gains.long_bands(bands, all, 1.0f);
                    for (int sfb = 0; sfb < bands; ++sfb) {
                        const float one = gains.long_band(sfb);
                        ASSERT_EQ(std::memcmp(&all[sfb], &one, sizeof one), 0) << "band " << sfb << " of " << bands;
                    }
                }
            }
        }
    }
}

TEST(RequantBands, LongBandsBelowEveryLineOfEveryRow) {
    for (int row = 0; row < 12; ++row) {
        const zau::BlockLayout layout{zau::long_band_start[row], zau::short_band_start[row], 576, zau::kShortBands, 0};
        for (int limit = 0; limit <= 576; ++limit) {
            int want = 0;
            while (want < zau::kLongBands && zau::long_band_start[row][want] < limit) ++want;
            ASSERT_EQ(zau::long_bands_below(layout, limit), want) << "row " << row << ", line " << limit;
        }
    }
}

struct StaleCase {
    int layout;  // 0 long, 1 short, 2 mixed
    bool lsf;
    int n;
    int mode_extension;  // 0: the first channel alone; else both in joint stereo
    int n1;              // the second channel's count in joint stereo
};

TEST_F(Requantize, WhatAnEarlierGranuleLeftInTheSpectrumIsCleared) {
    // The same granule requantised over a spectrum of zeros and over one full of an earlier
    // granule's values: every line is the same, for counts that end inside and between bands.
    // In joint stereo both channels, with the second one's values ending before, with or after
    // the first one's (short windows then end at different bands).
    const StaleCase cases[] = {
        {0, false, 0, 0, 0},     {0, false, 1, 0, 0},   {0, false, 37, 0, 0},    {0, false, 418, 0, 0},  {0, false, 576, 0, 0},
        {0, true, 100, 0, 0},    {1, false, 0, 0, 0},   {1, false, 5, 0, 0},     {1, false, 100, 0, 0},  {1, false, 407, 0, 0},
        {1, false, 576, 0, 0},   {1, true, 301, 0, 0},  {2, false, 20, 0, 0},    {2, false, 36, 0, 0},   {2, false, 37, 0, 0},
        {2, false, 200, 0, 0},   {2, true, 49, 0, 0},   {2, true, 576, 0, 0},    {0, false, 0, 2, 0},    {0, false, 418, 2, 30},
        {0, false, 200, 1, 418}, {0, true, 300, 3, 77}, {0, false, 576, 3, 576}, {1, false, 100, 2, 7},  {1, false, 407, 1, 130},
        {1, true, 301, 3, 460},  {1, false, 5, 3, 0},   {2, false, 37, 3, 20},   {2, false, 200, 2, 36}, {2, true, 576, 1, 100},
        {2, false, 20, 3, 300},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << (c.lsf ? " LSF" : "") << ", n " << c.n << ", mode_extension "
                                        << c.mode_extension << ", n1 " << c.n1);
        const int channels = c.mode_extension != 0 ? 2 : 1;
        float want[2][576];
        for (const bool stale : {false, true}) {
            SetUp();
            if (c.lsf) use_lsf();
            for (int ch = 0; ch < channels; ++ch) {
                if (c.layout > 0) short_blocks(ch, c.layout == 2);
                const int n = ch == 0 ? c.n : c.n1;
                for (int i = 0; i < n; ++i) stream_->huff_values[ch][i] = static_cast<int16_t>((i + ch) % 7 - 3);
                stream_->nonzero_count[ch] = n;
                if (stale) std::fill(std::begin(stream_->xr[ch]), std::end(stream_->xr[ch]), 12345.0f);
            }
            if (c.mode_extension != 0) {
                joint(c.mode_extension);
            } else {
                requantize();
            }
            for (int ch = 0; ch < channels; ++ch) {
                for (int i = 0; i < 576; ++i) {
                    if (!stale) {
                        want[ch][i] = xr(ch, i);
                    } else {
                        ASSERT_EQ(xr(ch, i), want[ch][i]) << "channel " << ch << ", line " << i;
                    }
                }
            }
        }
    }
}

TEST_F(Requantize, HostileValuesStayInsideEveryTable) {
    // Every field at its extremes (and beyond what a reader can produce): nothing may leave an
    // array (the sanitizer build checks), and every value stays finite.
    for (int layout = 0; layout < 3; ++layout) {
        for (const int gain : {0, 255}) {
            SetUp();
            if (layout == 2) use_lsf();
            for (int ch = 0; ch < 2; ++ch) {
                if (layout > 0) short_blocks(ch, layout == 2);
                si().global_gain[0][ch] = gain;
                si().scalefac_scale[0][ch] = 1;
                si().preflag[0][ch] = 1;
                si().scalefac_compress[0][ch] = 511;
                for (int w = 0; w < 3; ++w) si().subblock_gain[0][ch][w] = 7;
                for (int slot = 0; slot < 64; ++slot) {
                    si().scalefac[0][ch][slot] = (slot % 3 ? 31 : -31) * (slot & 1 ? 1 : 1000);
                }
                for (int i = 0; i < 576; ++i) {
                    stream_->huff_values[ch][i] = static_cast<int16_t>(i & 1 ? 32767 : -32768);
                }
                stream_->nonzero_count[ch] = ch ? 100000 : -5;
            }
            for (const int mode_extension : {1, 2, 3}) {
                joint(mode_extension);
                requantize(0);
                requantize(1);
                for (int ch = 0; ch < 2; ++ch) {
                    EXPECT_GE(stream_->subband_count[ch], 0);
                    EXPECT_LE(stream_->subband_count[ch], 32);
                    for (int i = 0; i < 576; ++i) ASSERT_TRUE(std::isfinite(xr(ch, i)));
                }
            }
        }
    }
}

}  // namespace
