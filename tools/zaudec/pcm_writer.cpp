#include "pcm_writer.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "input_stream.h"

namespace zaudec {

namespace {

int sndfile_format(OutputFormat format) {
    switch (format) {
        case OutputFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case OutputFormat::Aiff: return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        case OutputFormat::Raw: return SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        default: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
}

}  // namespace

PcmWriter::~PcmWriter() {
    if (file_) sf_close(file_);
}

void PcmWriter::open(int32_t sampling_rate, int32_t channels) {
    SF_INFO info{};
    info.samplerate = sampling_rate;
    info.channels = channels;
    info.format = sndfile_format(format_);
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (!file_) throw DecodeError(std::string("cannot write the output: ") + sf_strerror(nullptr));
    // Raw output has no place for text; the others take it before the first samples.
    for (const auto& [type, text] : strings_) sf_set_string(file_, type, text.c_str());
    channels_ = channels;
    sampling_rate_ = sampling_rate;
}

void PcmWriter::write(const int16_t* samples, int32_t frames) {
    if (frames <= 0) return;
    const sf_count_t written = sf_writef_short(file_, samples, frames);
    if (written != frames) throw DecodeError(std::string("cannot write the output: ") + sf_strerror(file_));
}

void PcmWriter::finish() {
    if (!file_) return;
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0) throw DecodeError("cannot complete the output");
}

void write_bytes(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw DecodeError("cannot write the output: " + std::generic_category().message(errno));
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace zaudec
