// One input opened for decoding: its source and the library's stream over it, with the
// selected MPEG audio stream.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zauam6.h"
#include "zausource.h"

namespace zaudec {

// An input that cannot be decoded; the message is one line, without the file name.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A frame the decoder refuses (MPEG-2.5); the next retrieval moves on past it.
class RefusedFrame : public DecodeError {
public:
    using DecodeError::DecodeError;
};

std::string hex_id(int32_t id);

// Samples per channel in a frame of the stream that the record describes.
int32_t frame_samples(const AudioStreamInfo2& info);

class InputStream {
public:
    // Opens the file (elementary stream or container) and selects the stream (the first MPEG
    // audio stream when none is given). Throws DecodeError.
    InputStream(const std::string& path, std::optional<int32_t> stream_id);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    ZauSource* source() const { return source_; }
    AudioStream* stream() const { return stream_; }
    int32_t stream_id() const { return stream_id_; }
    // The description of the selected stream in the source's list.
    const ZauSourceStreamInfo& description() const { return description_; }
    std::vector<ZauSourceStreamInfo> all_streams() const;

    using Retrieve = int32_t(ZAU_CALL*)(AudioStream*, AudioFrame**);
    // The next frame, or null at the end of the data. Throws RefusedFrame for an unsupported
    // frame, DecodeError when the source failed.
    AudioFrame* next(Retrieve retrieve);
    // Throws DecodeError when the source met a read error.
    void check_source() const;

private:
    void select(int32_t id);

    ZauSource* source_ = nullptr;
    AudioStream* stream_ = nullptr;
    int32_t stream_id_ = 0;
    ZauSourceStreamInfo description_{};
};

}  // namespace zaudec
