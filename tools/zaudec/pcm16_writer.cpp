/*
 * Serializes 16-bit samples as little-endian bytes and, for WAV, puts a header in front of them.
 * The constructor writes the header with its sizes at 0, write appends samples and counts their
 * bytes, and finish writes the header again over the first one with the real sizes. Both headers
 * come from the same function and the same info_, so they have equal length and the samples need
 * not move. Without finish a WAV keeps sizes of 0; raw output needs none.
 */
#include "pcm16_writer.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "input_stream.h"
#include "pcm_writer.h"

namespace zaudec {

namespace {

// RIFF header (12), JUNK or ds64 chunk (8 + 28), fmt chunk (8 + 16), then the LIST INFO chunk
// when there is text, then the data chunk header (8).
constexpr size_t kFixedHeaderBytes = 80;
// Three 64-bit values (24 bytes) and a 32-bit table length, which stays 0.
constexpr size_t kDs64Payload = 28;
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

// Stores byte by byte, so the result does not depend on the host's byte order: 0x1234 becomes 34
// 12.
void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}
void put64(uint8_t* at, uint64_t value) {
    put32(at, static_cast<uint32_t>(value));
    put32(at + 4, static_cast<uint32_t>(value >> 32));
}

// The INFO identifier of a text type; nullptr for the types that INFO has no field for.
const char* info_id(int type) {
    switch (type) {
        case SF_STR_TITLE: return "INAM";
        case SF_STR_ARTIST: return "IART";
        case SF_STR_ALBUM: return "IPRD";
        case SF_STR_TRACKNUMBER: return "ITRK";
        case SF_STR_DATE: return "ICRD";
        case SF_STR_COMMENT: return "ICMT";
        case SF_STR_GENRE: return "IGNR";
        case SF_STR_COPYRIGHT: return "ICOP";
        case SF_STR_SOFTWARE: return "ISFT";
        default: return nullptr;
    }
}

// A LIST chunk of INFO entries, each a NUL-ended text padded to an even length; empty when no
// text has a field. A value is cut at 64 KiB, far beyond any tag that players show.
std::vector<uint8_t> info_chunk(const std::vector<std::pair<int, std::string>>& strings) {
    constexpr size_t kMaxValue = 65536;
    std::vector<uint8_t> chunk = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
    for (const auto& [type, text] : strings) {
        const char* id = info_id(type);
        if (!id || text.empty()) continue;
        const std::string value = text.substr(0, kMaxValue);
        // The stored size counts the closing NUL but not the padding: "Hi" has size 3 and takes 8
        // + 3 + 1 = 12 bytes. resize fills with zeros, which supplies both the NUL and the
        // padding.
        const size_t size = value.size() + 1;
        const size_t at = chunk.size();
        chunk.resize(at + 8 + size + (size & 1), 0);
        std::memcpy(&chunk[at], id, 4);
        put32(&chunk[at + 4], static_cast<uint32_t>(size));
        std::memcpy(&chunk[at + 8], value.data(), value.size());
    }
    // 12 bytes are the bare LIST header, so no entry was added.
    if (chunk.size() == 12) return {};
    put32(&chunk[4], static_cast<uint32_t>(chunk.size() - 8));
    return chunk;
}

// The header for data_bytes of audio (all sizes 0 while the size is not known).
std::vector<uint8_t> header(int32_t rate, int32_t channels, const std::vector<uint8_t>& info, uint64_t data_bytes,
                            bool complete) {
    const size_t header_bytes = kFixedHeaderBytes + info.size();
    std::vector<uint8_t> h(header_bytes, 0);
    // RIFF sizes leave out the 8 bytes of the identifier and the size itself. Without text, 1000
    // bytes of audio give 80 - 8 + 1000 = 1072, and RF64 begins once the audio exceeds 4294967223
    // bytes.
    const uint64_t riff_size = header_bytes - 8 + data_bytes;
    const bool rf64 = riff_size > kMaxRiffSize;
    std::memcpy(&h[0], rf64 ? "RF64" : "RIFF", 4);
    put32(&h[4], !complete ? 0 : rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(riff_size));
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], rf64 ? "ds64" : "JUNK", 4);
    put32(&h[16], kDs64Payload);
    // In RF64 the 32-bit size fields hold 0xFFFFFFFF and readers take the sizes from here. The
    // chunk fills the room of JUNK exactly, so fmt stays at offset 48.
    if (rf64) {
        put64(&h[20], riff_size);
        put64(&h[28], data_bytes);
        // The number of samples per channel; stereo has 4 bytes for each.
        put64(&h[36], data_bytes / (2u * static_cast<uint32_t>(channels)));
    }
    std::memcpy(&h[48], "fmt ", 4);
    put32(&h[52], 16);
    put16(&h[56], 1);  // PCM
    put16(&h[58], static_cast<uint32_t>(channels));
    put32(&h[60], static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame below: 44100 Hz stereo gives 176400 and 4.
    put32(&h[64], static_cast<uint32_t>(rate) * 2u * static_cast<uint32_t>(channels));
    put16(&h[68], 2u * static_cast<uint32_t>(channels));
    put16(&h[70], 16);
    // 72 is where fmt ends: 12 + 36 + 24. The text chunk has an even length, so the data chunk
    // after it stays aligned.
    std::copy(info.begin(), info.end(), h.begin() + 72);
    uint8_t* data = &h[72 + info.size()];
    std::memcpy(data, "data", 4);
    put32(data + 4, !complete ? 0 : rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(data_bytes));
    return h;
}

}  // namespace

Pcm16Writer::Pcm16Writer(int fd, int32_t sampling_rate, int32_t channels, bool wav,
                         const std::vector<std::pair<int, std::string>>& strings)
    : fd_(fd), rate_(sampling_rate), channels_(channels), wav_(wav), info_(wav ? info_chunk(strings) : std::vector<uint8_t>{}) {
    if (!wav_) return;
    // The header need not be at offset 0, since the descriptor may already stand further on. A
    // pipe cannot seek and fails here, before anything is written.
    header_at_ = lseek(fd, 0, SEEK_CUR);
    if (header_at_ < 0) throw DecodeError("cannot write the output: " + std::generic_category().message(errno));
    const std::vector<uint8_t> h = header(rate_, channels_, info_, 0, false);
    write_bytes(fd_, h.data(), h.size());
}

void Pcm16Writer::write(const int16_t* samples, int32_t frames) {
    if (frames <= 0) return;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    bytes_.resize(count * 2);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t i = 0; i < count; ++i) put16(&bytes_[2 * i], static_cast<uint16_t>(samples[i]));
    write_bytes(fd_, bytes_.data(), bytes_.size());
    data_bytes_ += bytes_.size();
}

void Pcm16Writer::finish() {
    if (!wav_) return;
    const std::vector<uint8_t> h = header(rate_, channels_, info_, data_bytes_, true);
    // pwrite writes at the given offset and leaves the descriptor's position at the end of the
    // audio.
    const ssize_t written = pwrite(fd_, h.data(), h.size(), header_at_);
    if (written != static_cast<ssize_t>(h.size())) {
        // A short write does not set errno, so EIO stands in for it.
        throw DecodeError("cannot complete the output: " + std::generic_category().message(written < 0 ? errno : EIO));
    }
}

}  // namespace zaudec
