// Frame lengths, side information lengths, subband bounds and Layer II allocations of a
// header, from the decoder's header and allocation tables.
#include <algorithm>

#include "decoder/frame_header.h"
#include "decoder/layer2_tables.h"
#include "stream_writer/stream_writer.h"

namespace zau_test {

namespace {

int32_t version_id_of(const HeaderFields& header) { return header.id == 1 ? zau::kMpeg1 : zau::kMpeg2; }

const zau::AllocationClass& layer2_class(const HeaderFields& header, int32_t subband) {
    const zau::AllocationLayout& layout =
        zau::select_allocation_layout(header.id, bitrate_of(header), header.channels(), sampling_rate_of(header));
    return *layout.classes[std::clamp(subband, 0, layout.sblimit - 1)];
}

uint32_t layer2_entry(const HeaderFields& header, int32_t subband, int32_t allocation) {
    return layer2_class(header, subband).entries[std::clamp(allocation, 1, 15)];
}

}  // namespace

int32_t bitrate_of(const HeaderFields& header) {
    return zau::header_bitrate(version_id_of(header), header.layer, header.bitrate_index);
}

int32_t sampling_rate_of(const HeaderFields& header) {
    return zau::header_sampling_rate(version_id_of(header), header.sampling_frequency);
}

int32_t frame_length_of(const HeaderFields& header) {
    return zau::header_frame_length(header.layer, header.id == 1, bitrate_of(header), sampling_rate_of(header),
                                    header.padding);
}

int32_t subband_bound(const HeaderFields& header) {
    return header.mode == 1 ? 4 * (header.mode_extension + 1) : 32;
}

int32_t layer2_sblimit(const HeaderFields& header) {
    return zau::select_allocation_layout(header.id, bitrate_of(header), header.channels(), sampling_rate_of(header))
        .sblimit;
}

int32_t layer2_allocation_bits(const HeaderFields& header, int32_t subband) {
    return zau::class_nbal(layer2_class(header, subband));
}

Layer2Quantizer layer2_quantizer(const HeaderFields& header, int32_t subband, int32_t allocation) {
    const uint32_t entry = layer2_entry(header, subband, allocation);
    return {zau::entry_levels(entry), zau::entry_sample_bits(entry), zau::entry_grouped(entry)};
}

int32_t side_info_length_of(const HeaderFields& header) {
    return zau::header_side_info_length(zau::kLayerIII, header.id == 1, header.channels());
}

int32_t main_data_capacity(const HeaderFields& header) {
    return frame_length_of(header) - 4 - (header.crc ? 2 : 0) - side_info_length_of(header);
}

int32_t max_main_data_begin(const HeaderFields& header) { return header.id == 1 ? 511 : 255; }

}  // namespace zau_test
