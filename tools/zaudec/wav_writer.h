// 16-bit PCM WAV written directly to a seekable descriptor. The header reserves room (a JUNK
// chunk) for the 64-bit sizes of RF64: an output that stays below WAV's 32-bit sizes is a plain
// WAV file, a larger one becomes RF64 when it is completed.
#pragma once

#include <cstdint>
#include <vector>

namespace zaudec {

class WavWriter {
public:
    // Writes the header at the descriptor's position. Throws DecodeError.
    WavWriter(int fd, int32_t sampling_rate, int32_t channels);

    // frames samples per channel, interleaved. Throws DecodeError.
    void write(const int16_t* samples, int32_t frames);
    // Writes the sizes into the header. Throws DecodeError.
    void finish();

private:
    int fd_;
    int32_t rate_;
    int32_t channels_;
    int64_t header_at_;     // where the header begins in the file
    uint64_t data_bytes_ = 0;
    std::vector<uint8_t> bytes_;  // the samples of one write, little-endian
};

}  // namespace zaudec
