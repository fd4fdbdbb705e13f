// Writing the output: 16-bit PCM as WAV (RF64 once past 4 GiB) or raw little-endian, or through
// libsndfile as FLAC and AIFF; or the compressed frames as they are.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <memory>

#include "options.h"

typedef struct sf_private_tag SNDFILE;

namespace zaudec {

class Pcm16Writer;

class PcmWriter {
public:
    PcmWriter(OutputFormat format, int fd);
    ~PcmWriter();
    PcmWriter(const PcmWriter&) = delete;
    PcmWriter& operator=(const PcmWriter&) = delete;

    // Text (SF_STR_* and its value) for the output's header, written when it is opened; the
    // formats keep what they can hold.
    void set_strings(std::vector<std::pair<int, std::string>> strings) { strings_ = std::move(strings); }
    // Starts the output with its rate and channel count. Throws DecodeError.
    void open(int32_t sampling_rate, int32_t channels);
    bool is_open() const { return file_ != nullptr || direct_ != nullptr; }
    int32_t channels() const { return channels_; }
    int32_t sampling_rate() const { return sampling_rate_; }
    // frames samples per channel, interleaved. Throws DecodeError.
    void write(const int16_t* samples, int32_t frames);
    // Completes the output (its header included). Throws DecodeError.
    void finish();

private:
    OutputFormat format_;
    int fd_;
    SNDFILE* file_ = nullptr;
    std::unique_ptr<Pcm16Writer> direct_;  // WAV and raw
    int32_t channels_ = 0;
    int32_t sampling_rate_ = 0;
    std::vector<std::pair<int, std::string>> strings_;
    uint64_t aiff_bytes_ = 0;  // audio written so far
};

// Writes bytes to a descriptor. Throws DecodeError.
void write_bytes(int fd, const uint8_t* bytes, size_t count);

}  // namespace zaudec
