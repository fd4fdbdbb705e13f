// The requantisation kernels of every variant this build and CPU run (plain, SSE2, AVX2): every
// 16-bit value against its power-table entry times the gain, bit for bit, and every run width
// and first line against the plain form, including runs with groups of zeros (which the SIMD
// forms skip) and nothing written outside a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "layer3/band_tables.h"
#include "layer3/requant_runs.h"
#include "layer3/requant_tables.h"
#include "layer3/requantize.h"

namespace {

using zau::LongRun;
using zau::RequantKernels;
using zau::RequantVariant;
using zau::ShortRun;

constexpr int kLines = 576;

struct Variant {
    const char* name;
    const RequantKernels* kernels;
};

std::vector<Variant> variants() {
    zau::build_requant_tables();
    std::vector<Variant> found;
    for (const auto& [name, variant] : {std::pair{"plain", RequantVariant::plain}, std::pair{"sse2", RequantVariant::sse2},
                                        std::pair{"avx2", RequantVariant::avx2}}) {
        if (const RequantKernels* kernels = zau::requant_variant(variant)) found.push_back({name, kernels});
    }
    return found;
}

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The table's entry for v, v limited to the table.
float table_power(int v) { return zau::pow43_table[zau::kPow43Limit + std::clamp(v, -zau::kPow43Limit, zau::kPow43Limit)]; }

// A run of the whole granule (long) or of a whole window (short) through the kernels, every
// output against the table's entries times the gains.
struct Sweep {
    int width;
    int window;  // -1 for a long run
};

void expect_table_powers(const RequantKernels& kernels, const Sweep& sweep, const int16_t* a, const int16_t* b, float g,
                         float g1) {
    float scaled[kLines] = {};
    float mid[kLines] = {};
    float side[kLines] = {};
    float left[kLines] = {};
    float right[kLines] = {};
    if (sweep.window < 0) {
        const LongRun run{0};
        kernels.long_runs.scale(a, sweep.width, g, scaled, run);
        kernels.long_runs.mid_side(a, b, sweep.width, g, g1, mid, side, run);
        kernels.long_runs.intensity(a, sweep.width, g, g1, left, right, run);
    } else {
        const ShortRun run{sweep.window, 0};
        kernels.short_runs.scale(a, sweep.width, g, scaled, run);
        kernels.short_runs.mid_side(a, b, sweep.width, g, g1, mid, side, run);
        kernels.short_runs.intensity(a, sweep.width, g, g1, left, right, run);
    }
    for (int j = 0; j < sweep.width; ++j) {
        const int at = sweep.window < 0 ? j : ShortRun{sweep.window, 0}.at(j);
        const float m = g * table_power(a[j]);
        const float s = g1 * table_power(b[j]);
        ASSERT_EQ(bits(scaled[at]), bits(m)) << "v " << a[j] << ", gain " << g;
        ASSERT_EQ(bits(mid[at]), bits(m + s)) << "v " << a[j] << ", " << b[j] << ", gain " << g;
        ASSERT_EQ(bits(side[at]), bits(m - s)) << "v " << a[j] << ", " << b[j] << ", gain " << g;
        ASSERT_EQ(bits(left[at]), bits(m)) << "v " << a[j] << ", gain " << g;
        ASSERT_EQ(bits(right[at]), bits(g1 * table_power(a[j]))) << "v " << a[j] << ", gain " << g;
    }
}

TEST(RequantRuns, EveryValueIsItsTablePowerTimesTheGain) {
    const Sweep sweeps[] = {{kLines, -1}, {zau::kShortWindowLines, 0}, {zau::kShortWindowLines, 2}};
    const std::vector<Variant> found = variants();
    // Gains from the bottom to the top of the gain table, 0 and a mid/side-scaled one.
    const float gains[] = {1.0f, 0.0f, zau::band_gain(-256), zau::band_gain(128), zau::band_gain(-37) * zau::kMidSideFactor};
    for (const Variant& variant : found) {
        SCOPED_TRACE(variant.name);
        for (const Sweep& sweep : sweeps) {
            for (const float g : gains) {
                const float g1 = g * 0.75f;
                int16_t a[kLines] = {};
                int16_t b[kLines] = {};
                // A run of zeros, which the SIMD forms skip, has the table's bits too.
                expect_table_powers(*variant.kernels, sweep, a, b, g, g1);
                for (int start = std::numeric_limits<int16_t>::min(); start <= std::numeric_limits<int16_t>::max();
                     start += sweep.width) {
                    for (int j = 0; j < sweep.width; ++j) {
                        a[j] = static_cast<int16_t>(std::min(start + j, 32767));
                        b[j] = static_cast<int16_t>(std::clamp(-start - j, -32768, 32767));  // the values negated
                    }
                    expect_table_powers(*variant.kernels, sweep, a, b, g, g1);
                }
            }
        }
    }
}

// Values with groups of zeros of every length, small values, large ones and values beyond the
// table; the two channels differ, so that mid/side meets groups where only one is zero.
void fill_values(int16_t* values, uint32_t seed) {
    uint32_t state = seed;
    int zeros = 0;
    for (int i = 0; i < kLines; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        if (zeros == 0 && r % 5 == 0) zeros = static_cast<int>(r >> 3) % 20;
        if (zeros > 0) {
            values[i] = 0;
            --zeros;
        } else if (r % 7 == 0) {
            values[i] = static_cast<int16_t>(r >> 4);  // anywhere in 16 bits
        } else {
            values[i] = static_cast<int16_t>(static_cast<int>(r >> 4) % 33 - 16);
        }
    }
}

// An output buffer of NaN patterns with zeros where the run goes, as xr holds them.
template <typename Run>
void prepare(float* out, Run run, int width) {
    const uint32_t nan_bits = 0x7FC01234u;
    for (int i = 0; i < kLines; ++i) std::memcpy(out + i, &nan_bits, sizeof nan_bits);
    for (int j = 0; j < width; ++j) out[run.at(j)] = 0.0f;
}

template <typename Run>
void expect_kernels_agree(const zau::RunKernels<Run>& plain, const zau::RunKernels<Run>& tested, Run run, int width,
                          uint32_t seed) {
    int16_t a[kLines];
    int16_t b[kLines];
    fill_values(a, seed);
    fill_values(b, seed ^ 0x5A5A5A5Au);
    // scale, mid, side, left, right: first from the plain form, then from the tested one.
    float out[2][5][kLines];
    for (auto& outputs : out) {
        for (float* o : outputs) prepare(o, run, width);
    }
    const float g0 = zau::band_gain(-13);
    const float g1 = zau::band_gain(21) * zau::kMidSideFactor;
    for (int k = 0; k < 2; ++k) {
        const zau::RunKernels<Run>& kernels = k == 0 ? plain : tested;
        kernels.scale(a, width, g0, out[k][0], run);
        kernels.mid_side(a, b, width, g0, g1, out[k][1], out[k][2], run);
        kernels.intensity(b, width, g0, g1, out[k][3], out[k][4], run);
    }
    const char* names[5] = {"scale", "mid", "side", "left", "right"};
    for (int o = 0; o < 5; ++o) {
        for (int i = 0; i < kLines; ++i) {
            ASSERT_EQ(bits(out[1][o][i]), bits(out[0][o][i])) << names[o] << " at " << i << ", width " << width;
        }
    }
}

TEST(RequantRuns, EveryWidthAndFirstLineAgreesWithThePlainForm) {
    const std::vector<Variant> found = variants();
    const zau::RequantKernels& plain = *found.front().kernels;
    for (const Variant& variant : found) {
        SCOPED_TRACE(variant.name);
        uint32_t seed = 1;
        // Long runs: every width from the first lines, and up to the granule's end.
        for (const int first : {0, 1, 2, 3, 4, 5, 6, 7, 100, 417, 418, 560, 568, 570, 575}) {
            for (int width = 1; first + width <= kLines; ++width) {
                SCOPED_TRACE(testing::Message() << "long, first " << first);
                expect_kernels_agree(plain.long_runs, variant.kernels->long_runs, LongRun{first}, width, ++seed);
                if (width == 200 && first + width < kLines) width = kLines - first - 1;
            }
        }
        // Short runs of each window, odd first lines and widths included.
        for (int window = 0; window < 3; ++window) {
            for (const int first : {0, 1, 2, 3, 4, 5, 6, 12, 16, 22, 100, 136, 180, 186, 190}) {
                for (int width = 1; first + width <= zau::kShortWindowLines; ++width) {
                    SCOPED_TRACE(testing::Message() << "window " << window << ", first " << first);
                    expect_kernels_agree(plain.short_runs, variant.kernels->short_runs, ShortRun{window, first}, width, ++seed);
                }
            }
        }
    }
}

TEST(RequantRuns, LongBandsAreTheirRunsOneAfterTheOther) {
    // scale, mid/side and intensity over bands first..first+bands-1 in one call against the
    // plain runs band by band: scaled, mid, side, left, right.
    const std::vector<Variant> found = variants();
    const zau::RequantKernels& plain = *found.front().kernels;
    for (const Variant& variant : found) {
        SCOPED_TRACE(variant.name);
        for (const int row : {6, 7, 8, 9, 10, 11}) {
            for (const int first : {0, 1, 7, 21}) {
                const int16_t* start = zau::long_band_start[row] + first;
                for (int bands = 0; first + bands <= 22; ++bands) {
                    SCOPED_TRACE(testing::Message() << "row " << row << ", first " << first << ", bands " << bands);
                    int16_t a[kLines];
                    int16_t b[kLines];
                    fill_values(a, static_cast<uint32_t>(row * 100 + bands));
                    fill_values(b, static_cast<uint32_t>(row * 100 + bands + 50));
                    float g0[22];
                    float g1[22];
                    for (int k = 0; k < bands; ++k) {
                        g0[k] = zau::band_gain(40 - 13 * k);
                        g1[k] = zau::band_gain(-7 * k) * zau::kMidSideFactor;
                    }
                    float want[5][kLines];
                    float got[5][kLines];
                    for (int o = 0; o < 5; ++o) {
                        prepare(want[o], LongRun{start[0]}, start[bands] - start[0]);
                        prepare(got[o], LongRun{start[0]}, start[bands] - start[0]);
                    }
                    for (int k = 0; k < bands; ++k) {
                        const int width = start[k + 1] - start[k];
                        const LongRun run{start[k]};
                        plain.long_runs.scale(a + start[k], width, g0[k], want[0], run);
                        plain.long_runs.mid_side(a + start[k], b + start[k], width, g0[k], g1[k], want[1], want[2], run);
                        plain.long_runs.intensity(a + start[k], width, g0[k], g1[k], want[3], want[4], run);
                    }
                    variant.kernels->scale_long_bands(a, start, bands, g0, got[0]);
                    variant.kernels->mid_side_long_bands(a, b, start, bands, g0, g1, got[1], got[2]);
                    variant.kernels->intensity_long_bands(a, start, bands, g0, g1, got[3], got[4]);
                    for (int o = 0; o < 5; ++o) {
                        for (int i = 0; i < kLines; ++i)
                            ASSERT_EQ(bits(got[o][i]), bits(want[o][i])) << "output " << o << " at " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
