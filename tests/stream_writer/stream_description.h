// A stream described field by field, as the stream writer turns it into frames: the header of
// each frame, Layer I and II allocations, scale factors and sample codes, and Layer III side
// information, scale factors and quantised values. Lengths, Huffman codes, main_data_begin
// and CRC words are the writer's business.
#pragma once

#include <cstdint>
#include <vector>

#include "support/frame_builder.h"

namespace zau_test {

// The one rule of the standard that a stream breaks on purpose, if any.
enum class Violation {
    kNone,
    kWrongCrc,                 // the CRC word does not match
    kBigValuesOver288,         // Layer III: big_values above 288 (more than 576 values)
    kSwitchingBlockType0,      // window_switching_flag 1 with the forbidden block_type 0
    kRegionsPastTop,           // long block: region0_count + region1_count + 2 above 22
    kPart23LengthShort,        // part2_3_length ends before the written Huffman data
    kPart23LengthLong,         // part2_3_length runs past the written data
    kReservoirUnderflow,       // main_data_begin reaches before the first byte of main data
    kIntensityPositionOver7,   // MPEG-1 intensity positions 8..15
    kBlockLayoutsDiffer,       // joint stereo whose channels have different block types
    kIntensityOutsideJoint,    // LSF intensity mode_extension in a frame that is not joint stereo
    kUnusedHuffmanTable,       // table_select 4 or 14
    kLsfIntensityCompress255,  // LSF intensity scalefac_compress 510 or 511
    kLayer1Allocation15,       // Layer I allocation 15
    kScalefactorIndex63,       // Layers I and II: scale factor index 63
    kSampleCodeAllOnes,        // Layers I and II: a sample code of all ones (or a group past the range)
    kCount
};

const char* violation_name(Violation violation);

// Layers I and II. Subbands at or above the bound share channel 0's allocation and codes.
struct Layer12Frame {
    int32_t allocation[2][32] = {};
    int32_t scfsi[2][32] = {};           // Layer II
    int32_t scalefactor[2][32][3] = {};  // Layer I uses part 0
    // Sample codes as written: Layer I 12 per subband; Layer II 12 groups of three, a grouped
    // allocation writing one code per group (at 3 * group), the others three.
    int32_t codes[2][32][36] = {};
};

// One granule of one Layer III channel.
struct Layer3Channel {
    int32_t big_values = 0;  // pairs
    int32_t global_gain = 150;
    int32_t scalefac_compress = 0;
    int32_t window_switching_flag = 0;
    int32_t block_type = 0;
    int32_t mixed_block_flag = 0;
    int32_t table_select[3] = {};
    int32_t subblock_gain[3] = {};
    int32_t region0_count = 0;
    int32_t region1_count = 0;
    int32_t preflag = 0;  // MPEG-1
    int32_t scalefac_scale = 0;
    int32_t count1table_select = 0;
    // In the slots the scale factor reader fills: long band b at b; short band b, window w at
    // 3 b + w; mixed blocks the long bands first (8 MPEG-1, 6 LSF), then the short bands from 3.
    int32_t scalefac[39] = {};
    // Quantised values in stream order; those past the count1 region must be 0.
    int16_t values[576] = {};
    int32_t part2_3_length_change = 0;  // added to the written length (a violation)

    bool short_block() const { return window_switching_flag == 1 && block_type == 2; }
};

struct Layer3Frame {
    int32_t private_bits = 0;
    int32_t scfsi[2][4] = {};
    Layer3Channel granule[2][2];         // [gr][ch]; LSF frames have granule 0 only
    int32_t main_data_begin_excess = 0;  // bytes added to main_data_begin (a violation)
};

struct FrameDescription {
    FrameSpec header;
    bool wrong_crc = false;
    Layer12Frame layer12;
    Layer3Frame layer3;
};

struct StreamDescription {
    Violation violation = Violation::kNone;
    std::vector<FrameDescription> frames;
};

}  // namespace zau_test
