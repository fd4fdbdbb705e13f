// Frame lengths, side information lengths, subband bounds and Layer II allocations of a
// header, from the decoder's header and allocation tables.
#include <algorithm>

#include "decoder/frame_header.h"
#include "decoder/layer2_tables.h"
#include "stream_writer/stream_writer.h"

namespace zau_test {

namespace {

const zau::AllocationLayout& layer2_layout(const FrameSpec& header) {
    return zau::select_allocation_layout(header.mpeg1() ? 1 : 0, frame_bitrate(header), header.channels(),
                                         frame_sampling_rate(header));
}

const zau::AllocationClass& layer2_class(const FrameSpec& header, int32_t subband) {
    const zau::AllocationLayout& layout = layer2_layout(header);
    // A subband at or above sblimit gets the class of the last coded one, which keeps the index
    // inside the table.
    return *layout.classes[std::clamp(subband, 0, layout.sblimit - 1)];
}

uint32_t layer2_entry(const FrameSpec& header, int32_t subband, int32_t allocation) {
    // Allocation 0, a subband without samples, would yield entry 1 here, so callers have to test
    // for 0 first, as write_layer2 does.
    return layer2_class(header, subband).entries[std::clamp(allocation, 1, 15)];
}

}  // namespace

// In joint stereo the channels share their samples from this subband on: mode_extension 0 gives 4,
// and 3 gives 16. In other modes 32 means that nothing is shared.
int32_t subband_bound(const FrameSpec& header) { return header.mode == 1 ? 4 * (header.mode_extension + 1) : 32; }

int32_t layer2_sblimit(const FrameSpec& header) { return layer2_layout(header).sblimit; }

int32_t layer2_allocation_bits(const FrameSpec& header, int32_t subband) {
    return zau::class_nbal(layer2_class(header, subband));
}

Layer2Quantizer layer2_quantizer(const FrameSpec& header, int32_t subband, int32_t allocation) {
    const uint32_t entry = layer2_entry(header, subband, allocation);
    return {zau::entry_levels(entry), zau::entry_sample_bits(entry), zau::entry_grouped(entry)};
}

int32_t side_info_length_of(const FrameSpec& header) {
    return zau::header_side_info_length(zau::kLayerIII, header.mpeg1(), header.channels());
}

int32_t main_data_capacity(const FrameSpec& header) {
    // Takes off the 4 header bytes, the 2 CRC bytes if present, and the side information. A
    // 417-byte MPEG-1 stereo frame without CRC leaves 417 - 4 - 32 = 381 bytes.
    return frame_length(header) - 4 - (header.crc() ? 2 : 0) - side_info_length_of(header);
}

// The largest values of the 9-bit and 8-bit fields that write_layer3_side_info fills.
int32_t max_main_data_begin(const FrameSpec& header) { return header.mpeg1() ? 511 : 255; }

}  // namespace zau_test
