// The AudioSource over one run of elementary-stream bytes (memory, or the audio of a file): a
// single stream 0x1C0, reads in chunks, byte-offset rate and absolute positions, and time
// positions from a frame index, a Xing table of contents or the bit rate.
#pragma once

#include <cstdint>
#include <memory>

#include "source/byte_run.h"
#include "source/frame_walk.h"
#include "source/source_object.h"
#include "source/xing_info.h"

namespace zau {

class ByteSource final : public ZauSource {
public:
    // Memory: times from the bit rate property only, and no time stored with the bytes.
    // File: besides, the bit rate of the first frame while the property is 0, the info frame's
    // table of contents, and the time of each new position stored with its first bytes.
    enum class Kind { Memory, File };

    ByteSource(std::unique_ptr<ByteRun> data, int32_t chunk_size, Kind kind);

    // Looks for the first frames and the info frame (done once); false when reading fails.
    bool inspect();
    // Whether the data holds frames that follow each other (after inspect).
    bool has_frames() const { return has_first_; }
    int64_t first_frame_offset() const { return first_.offset; }
    int64_t size() const { return data_->size(); }
    std::string read_failure() const { return data_->failure(); }

    void read(InputWindow* window, int32_t* count) override;
    int32_t stream_list(StreamList* list) override;
    int32_t abs_position(int32_t offset, AbsPosition* out) override;
    int32_t move_to_abs(const AbsPosition& position) override;
    int32_t rate_position(int32_t offset, RatePosition* out) override;
    int32_t move_to_rate(const RatePosition& position) override;
    int32_t time_position(int32_t offset, double* seconds) override;
    int32_t move_to_time(double seconds) override;
    int32_t get_property(int32_t property, int32_t* value) override;
    int32_t set_property(int32_t property, int32_t* value) override;
    int32_t edit_time_position(int32_t* offset, double* seconds) override;

    const char* format_name() const override { return "MPEG audio"; }
    int32_t stream_count() const override { return 1; }
    bool stream_info(int32_t index, ZauSourceStreamInfo* info) const override;
    void progress(int64_t* position, int64_t* size) const override;
    int32_t encoder_info(ZauSourceEncoderInfo* info) override;
    int32_t scan_frames(ZauSourceFrameScan* scan) override;
    int32_t info_frame(const XingInfo** info) override;

private:
    int64_t absolute(int32_t window_offset) const;
    int32_t move_to(int64_t offset);
    // Seconds at an absolute offset: the time of the next frame that starts there or later.
    bool time_at(int64_t offset, double* seconds) const;
    bool offset_at(double seconds, int64_t* offset) const;
    int32_t time_bitrate() const;
    bool toc_usable() const;
    // Duration from the info frame's count, or 0.
    double info_duration() const;

    std::unique_ptr<ByteRun> data_;
    const int32_t chunk_size_;
    const Kind kind_;
    int64_t next_offset_ = 0;   // absolute offset of the next byte to deliver
    int64_t chunk_offset_ = 0;  // absolute offset of the chunk delivered last
    int32_t bitrate_ = 0;       // property 12
    bool resumed_ = true;       // no read since creation or the last repositioning

    bool inspected_ = false;
    bool has_first_ = false;
    FrameChain first_;
    bool has_xing_ = false;
    XingInfo xing_;
    bool has_index_ = false;
    FrameIndex index_;
};

// Positions as the byte sources encode them.
int64_t decode_position(const uint8_t* bytes);
void encode_position(int64_t offset, uint8_t* bytes, int32_t length);

}  // namespace zau
