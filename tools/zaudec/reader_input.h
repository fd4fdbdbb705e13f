// An elementary input (a file, standard input or a pipe) opened through zausource's reader, and
// the words for what the reader reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input_stream.h"
#include "zausource.h"

namespace zaudec {

class ReaderInput {
public:
    // The reader over path, or nothing when the input is a container (for the stream source).
    // Throws DecodeError when the input cannot be opened, or when stream_id names a stream
    // other than the elementary stream's one.
    static std::optional<ReaderInput> open(const std::string& path, bool gapless, std::optional<int32_t> stream_id);
    ReaderInput(ReaderInput&& other) noexcept : reader_(other.reader_) { other.reader_ = nullptr; }
    ReaderInput& operator=(ReaderInput&&) = delete;
    ~ReaderInput() { zausource_reader_close(reader_); }

    ZauReader* get() const { return reader_; }
    // The totals of a walk over every frame; nothing for a stream. Throws DecodeError when
    // reading fails.
    std::optional<ZauReaderScan> scan() const;

private:
    explicit ReaderInput(ZauReader* reader) : reader_(reader) {}
    ZauReader* reader_;
};

// The walk over every frame of an elementary input (gapless); nothing for a container.
std::optional<ZauReaderScan> elementary_scan(const std::string& path, std::optional<int32_t> stream_id);

bool is_damage(const ZauReaderEvent& event);
// One line, without the file name; empty for the events that say nothing to the user.
std::string event_text(const ZauReaderEvent& event, int32_t output_rate, int32_t output_channels);

}  // namespace zaudec
