// The stream writer: frames from a StreamDescription, with every length, Huffman code,
// main_data_begin (the bit reservoir) and CRC word worked out as an encoder does, and the
// frame geometry that the generator plans with.
#pragma once

#include <cstdint>
#include <vector>

#include "support/bit_writer.h"
#include "stream_writer/stream_description.h"

namespace zau_test {

// Layers I and II: the first subband that joint stereo codes once for both channels (32 when
// every subband is coded per channel).
int32_t subband_bound(const FrameSpec& header);
// Layer II: the number of subbands with an allocation, and the bits of a subband's field.
int32_t layer2_sblimit(const FrameSpec& header);
int32_t layer2_allocation_bits(const FrameSpec& header, int32_t subband);
// Layer II: what an allocation code (1..15) of a subband quantises with: its levels (3, 5, 9,
// 15, ... 65535), the bits of each code, and whether one code holds three samples.
struct Layer2Quantizer {
    int32_t levels;
    int32_t code_bits;
    bool grouped;
};
Layer2Quantizer layer2_quantizer(const FrameSpec& header, int32_t subband, int32_t allocation);
// Layers I and II: the bits of a frame's payload after the header and CRC word.
int32_t layer12_payload_bits(const FrameDescription& frame);

// Layer III: bytes of side information, and of main data a frame of this header can hold
// itself (without the reservoir).
int32_t side_info_length_of(const FrameSpec& header);
int32_t main_data_capacity(const FrameSpec& header);
// The largest main_data_begin: 511 (MPEG-1) or 255 (LSF).
int32_t max_main_data_begin(const FrameSpec& header);

// Where the big-value regions 1 and 2 of a granule/channel begin, in values (at most BV).
struct Regions {
    int32_t region1_start;
    int32_t region2_start;
    int32_t big_value_end;
};
Regions regions_of(const FrameSpec& header, const Layer3Channel& channel);

// The largest magnitude a big-value table codes (0 for table 0).
int32_t huffman_table_capacity(int32_t table_select);

// The main data of one granule/channel: its scale factors, then its Huffman data.
BitWriter layer3_main_data(const FrameDescription& frame, int32_t gr, int32_t ch);
// The bytes of a frame's whole main data (all granules and channels, bit-contiguous).
int32_t layer3_main_data_bytes(const FrameDescription& frame);

// The frames, one after the other. A Layer III frame takes as much of the bit reservoir as
// main_data_begin can reach; one whose main data still does not fit gets the next higher bit
// rate until it does (so plan within main_data_capacity at bit rate index 14).
std::vector<uint8_t> write_stream(const StreamDescription& stream);

}  // namespace zau_test
