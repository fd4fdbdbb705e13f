/*
 * Looks up a header's bit rate and sampling rate from its raw field codes, giving 0 for codes
 * without a rate, so a result needs a test before it serves as a divisor.
 */
#include "decoder/header_tables.h"

namespace zau {

namespace {

// Rows 0 to 2 serve version_id 3, rows 3 and 4 serve 2 and 0; columns 0 and 15 hold 0.
constexpr int32_t kBitrates[5][16] = {
    {0, 32000, 64000, 96000, 128000, 160000, 192000, 224000, 256000, 288000, 320000, 352000, 384000, 416000, 448000, 0},
    {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000, 0},
    {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 0},
    {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 176000, 192000, 224000, 256000, 0},
    {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 0},
};

constexpr int32_t kSamplingRates[4][4] = {
    {11025, 12000, 8000, 0},  // version_id 0: MPEG-2.5
    {0, 0, 0, 0},             // version_id 1: reserved
    {22050, 24000, 16000, 0}, // version_id 2: MPEG-2
    {44100, 48000, 32000, 0}, // version_id 3: MPEG-1
};

}  // namespace

int32_t header_bitrate(int32_t version_id, int32_t layer, int32_t bitrate_index) {
    if (version_id == 1 || layer < 1 || layer > 3 || bitrate_index < 0 || bitrate_index > 15) return 0;
    int32_t row;
    if (version_id == 3) {
        // Layer codes run backwards: code 3 is row 0, while code 1 with bitrate_index 9 reads row
        // 2 and gives 128000.
        row = 3 - layer;  // Layer I, II, III
    } else if (version_id == 2 || version_id == 0) {
        row = layer == 3 ? 3 : 4;
    } else {
        // Reached for a version_id below 0 or above 3, since 1 has already returned.
        return 0;
    }
    return kBitrates[row][bitrate_index];
}

int32_t header_sampling_rate(int32_t version_id, int32_t sampling_frequency) {
    if (version_id < 0 || version_id > 3 || sampling_frequency < 0 || sampling_frequency > 3) return 0;
    return kSamplingRates[version_id][sampling_frequency];
}

}  // namespace zau
