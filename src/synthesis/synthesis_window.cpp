/*
 * Expands 257 stored integers into the 512-entry 16-bit window that the windowing reads. The
 * coefficient function restores the mirrored half and the signs, window_value rounds each result
 * to its 16-bit form, and the builder stores it at the index given by synthesis_window_pair. The
 * table holds zeros until build_synthesis_window has run, so that call must come before the first
 * read.
 */
#include "synthesis/synthesis_window.h"

#include <cmath>
#include <mutex>

#include "synthesis/polyphase.h"

namespace zau {

int16_t SynthesisWindowTable[kSynthesisWindowLength];

namespace {

// The standard's window times 65536 for i = 0..256, without the sign that alternates every 64
// values: the smooth prototype filter, symmetric about i = 256.
constexpr int32_t kPrototypeQ16[257] = {
    0,     -1,    -1,    -1,    -1,    -1,    -1,    -2,    -2,    -2,    -2,    -3,    -3,    -4,    -4,    -5,    -5,    -6,
    -7,    -7,    -8,    -9,    -10,   -11,   -13,   -14,   -16,   -17,   -19,   -21,   -24,   -26,   -29,   -31,   -35,   -38,
    -41,   -45,   -49,   -53,   -58,   -63,   -68,   -73,   -79,   -85,   -91,   -97,   -104,  -111,  -117,  -125,  -132,  -139,
    -147,  -154,  -161,  -169,  -176,  -183,  -190,  -196,  -202,  -208,  -213,  -218,  -222,  -225,  -227,  -228,  -228,  -227,
    -224,  -221,  -215,  -208,  -200,  -189,  -177,  -163,  -146,  -127,  -106,  -83,   -57,   -29,   2,     36,    72,    111,
    153,   197,   244,   294,   347,   401,   459,   519,   581,   645,   711,   779,   848,   919,   991,   1064,  1137,  1210,
    1283,  1356,  1428,  1498,  1567,  1634,  1698,  1759,  1817,  1870,  1919,  1962,  2001,  2032,  2057,  2075,  2085,  2087,
    2080,  2063,  2037,  2000,  1952,  1893,  1822,  1739,  1644,  1535,  1414,  1280,  1131,  970,   794,   605,   402,   185,
    -45,   -288,  -545,  -814,  -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788, -5153, -5517,
    -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134, -6574, -5959, -5288, -4561, -3776, -2935,
    -2037, -1082, -70,   998,   2122,  3300,  4533,  5818,  7154,  8540,  9975,  11455, 12980, 14548, 16155, 17799, 19478, 21189,
    22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640, 37489, 39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534,
    55178, 56778, 58333, 59838, 61289, 62684, 64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908,
    74313, 74630, 74856, 74992, 75038,
};

// Wd[i]: the window rounded to 16 fraction bits, and for taps 3 and 4 (where |D| exceeds 0.5)
// to 14 fraction bits with a rounded shift.
int16_t window_value(int32_t i) {
    const int32_t q16 = static_cast<int32_t>(std::floor(synthesis_window_coefficient(i) * 65536.0 + 0.5));
    const bool middle_taps = i >= 192 && i < 320;
    // The centre value shows why the middle taps drop two bits: 75038 does not fit an int16_t,
    // while (75038 + 2) >> 2 = 18760 does. Outside 192..319 the largest magnitude is 9966, which
    // fits unshifted.
    return static_cast<int16_t>(middle_taps ? (q16 + 2) >> 2 : q16);
}

}  // namespace

double synthesis_window_coefficient(int32_t i) {
    const int32_t mirrored = i <= 256 ? i : 512 - i;
    // The sign comes from i, not from the mirrored index: i = 300 mirrors to 212, yet 300 >> 6 = 4
    // is even and gives plus, where 212 >> 6 = 3 would give minus.
    const int32_t sign = ((i >> 6) & 1) ? -1 : 1;
    return sign * kPrototypeQ16[mirrored] / 65536.0;
}

void build_synthesis_window() {
    static std::once_flag built;
    // Concurrent callers wait here until the first one has filled the table; later calls return at
    // once.
    std::call_once(built, [] {
        for (int32_t tap = 0; tap < 8; ++tap) {
            for (int32_t j = 0; j < 32; ++j) {
                const int32_t pair = synthesis_window_pair(tap, j);
                // For tap 1 and j = 9 the pair starts at 146, so entries 146 and 147 take window
                // values 73 and 105.
                SynthesisWindowTable[pair] = window_value(64 * tap + j);
                SynthesisWindowTable[pair + 1] = window_value(64 * tap + 32 + j);
            }
        }
    });
}

}  // namespace zau
