// Frames in order: header, CRC word over the header's last 16 bits and the protected bits,
// then the payload. Layer III main data goes into a run of all frames' main-data areas,
// placed as far back as main_data_begin may reach, and the run is then cut into the frames.
#include "stream_writer/stream_writer.h"

#include <algorithm>
#include <cstddef>

#include "stream_writer/layer12_writer.h"
#include "stream_writer/layer3_writer.h"

namespace zau_test {

namespace {

// The reservoir reaches as far back as main_data_begin allows, over at most this many frames:
// an LSF reservoir of 255 bytes crosses at most 255 frames, each with a byte of main data.
constexpr size_t kReservoirFrames = 255;

// CRC-16 (polynomial 0x8005, initial 0xFFFF) over the header's bits 16..31, then protected.
uint32_t crc_of(const BitWriter& header, const BitWriter& protected_bits) {
    uint32_t crc = 0xFFFF;
    const auto feed = [&](bool bit) {
        const bool top = (crc & 0x8000) != 0;
        crc = (crc << 1) & 0xFFFF;
        if (top != bit) crc ^= 0x8005;
    };
    for (int32_t i = 16; i < 32; ++i) feed(header.bit(i));
    for (int32_t i = 0; i < protected_bits.size(); ++i) feed(protected_bits.bit(i));
    return crc;
}

// Header, CRC word and protected bits of a frame.
BitWriter frame_start(const FrameDescription& frame, const BitWriter& protected_bits) {
    BitWriter out;
    out.put(header_word(frame.header), 32);
    if (frame.header.crc()) out.put(crc_of(out, protected_bits) ^ (frame.wrong_crc ? 0x0101 : 0), 16);
    return out.append(protected_bits);
}

void append_padded(std::vector<uint8_t>& out, const BitWriter& bits, int32_t length) {
    std::vector<uint8_t> bytes = bits.bytes();
    bytes.resize(static_cast<size_t>(std::max(length, 0)), 0);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> main_data_of(const FrameDescription& frame) {
    BitWriter bits;
    for (int32_t gr = 0; gr < (frame.header.mpeg1() ? 2 : 1); ++gr) {
        for (int32_t ch = 0; ch < frame.header.channels(); ++ch) bits.append(layer3_main_data(frame, gr, ch));
    }
    return bits.bytes();
}

// Where a frame's main-data area lies in the output and in the run of all areas.
struct MainArea {
    size_t output_offset;
    size_t run_offset;
    size_t capacity;
};

}  // namespace

std::vector<uint8_t> write_stream(const StreamDescription& stream) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> run;  // every main-data area so far, one after the other
    std::vector<MainArea> areas;
    size_t data_end = 0;  // end of the last frame's main data in the run
    for (const FrameDescription& described : stream.frames) {
        FrameDescription frame = described;
        if (frame.header.layer != zau::kLayerIII) {
            BitWriter protected_bits;
            BitWriter rest;
            write_layer12_payload(frame, protected_bits, rest);
            append_padded(out, frame_start(frame, protected_bits).append(rest), frame_length(frame.header));
            continue;
        }
        const std::vector<uint8_t> main_data = main_data_of(frame);
        const size_t reach_frames = std::min(areas.size(), kReservoirFrames);
        const size_t oldest = reach_frames ? areas[areas.size() - reach_frames].run_offset : run.size();
        size_t begin = 0;
        for (;;) {
            const size_t reach = std::max<size_t>(
                oldest, run.size() - std::min<size_t>(run.size(), static_cast<size_t>(max_main_data_begin(frame.header))));
            begin = std::max(data_end, reach);
            const size_t capacity = static_cast<size_t>(std::max(main_data_capacity(frame.header), 0));
            if (begin + main_data.size() <= run.size() + capacity || frame.header.bitrate_index >= 14) break;
            ++frame.header.bitrate_index;
        }
        const int32_t main_data_begin = std::min(static_cast<int32_t>(run.size() - begin) + frame.layer3.main_data_begin_excess,
                                                 max_main_data_begin(frame.header));
        BitWriter side_info;
        write_layer3_side_info(frame, main_data_begin, side_info);
        const BitWriter start = frame_start(frame, side_info);
        const int32_t length = frame_length(frame.header);
        const size_t capacity = static_cast<size_t>(std::max(length - start.size() / 8, 0));
        areas.push_back({out.size() + static_cast<size_t>(start.size() / 8), run.size(), capacity});
        append_padded(out, start, length);
        run.resize(run.size() + capacity, 0);
        const size_t fitting = std::min(main_data.size(), run.size() - begin);
        std::copy(main_data.begin(), main_data.begin() + static_cast<std::ptrdiff_t>(fitting),
                  run.begin() + static_cast<std::ptrdiff_t>(begin));
        data_end = begin + fitting;
    }
    for (const MainArea& area : areas) {
        const auto from = run.begin() + static_cast<std::ptrdiff_t>(area.run_offset);
        std::copy(from, from + static_cast<std::ptrdiff_t>(area.capacity),
                  out.begin() + static_cast<std::ptrdiff_t>(area.output_offset));
    }
    return out;
}

}  // namespace zau_test
