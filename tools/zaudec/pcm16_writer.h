// 16-bit little-endian PCM written directly to a descriptor (so that a signal ends a write that
// a pipe's reader holds up): raw, or as WAV to a seekable descriptor. The WAV header reserves
// room (a JUNK chunk) for the 64-bit sizes of RF64: an output that stays below WAV's 32-bit
// sizes is a plain WAV file, a larger one becomes RF64 when it is completed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zaudec {

class Pcm16Writer {
public:
    // With wav, writes the header at the descriptor's position, with the text (SF_STR_* type and
    // value) that a LIST INFO chunk holds. Throws DecodeError.
    Pcm16Writer(int fd, int32_t sampling_rate, int32_t channels, bool wav,
                const std::vector<std::pair<int, std::string>>& strings);

    // frames samples per channel, interleaved. Throws DecodeError.
    void write(const int16_t* samples, int32_t frames);
    // Writes the sizes into the WAV header. Throws DecodeError.
    void finish();

private:
    int fd_;
    int32_t rate_;
    int32_t channels_;
    bool wav_;
    std::vector<uint8_t> info_;  // the LIST INFO chunk, empty without text
    int64_t header_at_ = 0;      // where the WAV header begins in the file
    uint64_t data_bytes_ = 0;
    std::vector<uint8_t> bytes_;  // the samples of one write, little-endian
};

}  // namespace zaudec
