/*
 * Packs the step counts of each Layer II allocation class into words at compile time, arranges the
 * classes by subband in five layouts, and picks the layout for a frame. A lookup goes from layout
 * to subband to allocation code, and the packed word found there gives the code width and the row
 * of the quantisation table.
 */
#include "decoder/layer2_tables.h"

#include <cstddef>

namespace zau {

namespace {

// Row of QuantClassTable: 3, 5, 7, 9 are rows 0..3; 2^b - 1 steps (b = 4..16) are row b.
constexpr int32_t quant_class(int32_t levels) {
    // Seven steps need 3 bits and would land on the row of 9 by width alone, hence the separate
    // case; from 15 steps (4 bits, row 4) to 65535 (16 bits, row 16) width and row agree.
    switch (levels) {
        case 3: return 0;
        case 5: return 1;
        case 7: return 2;
        case 9: return 3;
        default: return levels_sample_bits(levels);
    }
}

// Nine steps pack to 0x830A0009: 9 levels, 10 bits, row 3 and the grouped bit. The largest count,
// 65535, just fills its 16 bits.
constexpr uint32_t pack_entry(int32_t levels) {
    return static_cast<uint32_t>(levels) | static_cast<uint32_t>(levels_sample_bits(levels)) << 16 |
           static_cast<uint32_t>(quant_class(levels)) << 24 | (levels_grouped(levels) ? 0x80000000u : 0u);
}

template <size_t N>
constexpr AllocationClass make_class(int32_t nbal, const int32_t (&levels)[N]) {
    // Entry 0 is taken by nbal, so the list for codes 1 to N must fit in the other 15 words; words
    // past N stay zero.
    static_assert(N < 16, "at most 15 allocation codes");
    AllocationClass packed{};
    packed.entries[0] = static_cast<uint32_t>(nbal);
    for (size_t i = 0; i < N; ++i) packed.entries[i + 1] = pack_entry(levels[i]);
    return packed;
}

// Step counts for allocation codes 1 upward.
constexpr int32_t kLevelsA[] = {3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int32_t kLevelsB[] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
constexpr int32_t kLevelsC[] = {3, 5, 7, 9, 15, 31, 65535};
constexpr int32_t kLevelsD[] = {3, 5, 65535};
constexpr int32_t kLevelsE[] = {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
constexpr int32_t kLevelsF[] = {3, 5, 9, 15, 31, 63, 127};
constexpr int32_t kLevelsL4[] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
constexpr int32_t kLevelsL2[] = {3, 5, 9};

constexpr AllocationClass kClassA = make_class(4, kLevelsA);
constexpr AllocationClass kClassB = make_class(4, kLevelsB);
constexpr AllocationClass kClassC = make_class(3, kLevelsC);
constexpr AllocationClass kClassD = make_class(2, kLevelsD);
constexpr AllocationClass kClassE = make_class(4, kLevelsE);
constexpr AllocationClass kClassF = make_class(3, kLevelsF);  // also the LSF table's 3-bit class
constexpr AllocationClass kClassL4 = make_class(4, kLevelsL4);
constexpr AllocationClass kClassL2 = make_class(2, kLevelsL2);

constexpr const AllocationClass* A = &kClassA;
constexpr const AllocationClass* B = &kClassB;
constexpr const AllocationClass* C = &kClassC;
constexpr const AllocationClass* D = &kClassD;
constexpr const AllocationClass* E = &kClassE;
constexpr const AllocationClass* F = &kClassF;
constexpr const AllocationClass* L4 = &kClassL4;
constexpr const AllocationClass* L2 = &kClassL2;

// ISO/IEC 13818-3 (lower sampling frequencies) and ISO/IEC 11172-3 Tables 3-B.2a to 3-B.2d.
constexpr AllocationLayout kLayoutLsf = {
    30, {L4, L4, L4, L4, F, F, F, F, F, F, F, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2}};
// Class pointers from sblimit upward are null, so a lookup must stay below it.
constexpr AllocationLayout kLayoutA = {27, {A, A, A, B, B, B, B, B, B, B, B, C, C, C, C, C, C, C, C, C, C, C, C, D, D, D, D}};
constexpr AllocationLayout kLayoutB = {
    30, {A, A, A, B, B, B, B, B, B, B, B, C, C, C, C, C, C, C, C, C, C, C, C, D, D, D, D, D, D, D}};
constexpr AllocationLayout kLayoutC = {8, {E, E, F, F, F, F, F, F}};
constexpr AllocationLayout kLayoutD = {12, {E, E, F, F, F, F, F, F, F, F, F, F}};

}  // namespace

// Mono and stereo are compared by the rate of one channel: 192000 in stereo is 96000 each, which
// gives kLayoutB at 44100 Hz but kLayoutA at 48000 Hz. A rate of 0 falls into the low group.
const AllocationLayout& select_allocation_layout(int32_t id, int32_t bitrate, int32_t nch, int32_t sampling_rate) {
    if (id == 0) return kLayoutLsf;
    const int32_t per_channel = bitrate / (nch == 2 ? 2 : 1);
    if (per_channel <= 48000) return sampling_rate == 32000 ? kLayoutD : kLayoutC;
    return per_channel >= 96000 && sampling_rate != 48000 ? kLayoutB : kLayoutA;
}

// A plain code dequantises to (code x 2 / (n + 1) + d_minus_one) x c: code 14 of 15 steps gives 14
// x 0.125 - 0.875 = 0.875, times c about 0.933. The row order must match quant_class().
const QuantClass QuantClassTable[kQuantClasses] = {
    {1.33333333333, -0.5},           {1.60000000000, -0.5},           {1.14285714286, -0.75},
    {1.77777777777, -0.5},           {1.06666666666, -0.875},         {1.03225806452, -0.9375},
    {1.01587301587, -0.96875},       {1.00787401575, -0.984375},      {1.00392156863, -0.9921875},
    {1.00195694716, -0.99609375},    {1.00097751711, -0.998046875},   {1.00048851979, -0.9990234375},
    {1.00024420024, -0.99951171875}, {1.00012208522, -0.99975585937}, {1.00006103888, -0.99987792969},
    {1.00003051851, -0.99993896484}, {1.00001525902, -0.99996948242},
};

}  // namespace zau
