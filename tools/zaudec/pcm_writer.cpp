/*
 * Sends PCM to one of two back ends chosen by the format: Pcm16Writer for WAV and raw, libsndfile
 * for FLAC and AIFF. open has to come before write, as it creates the back end and hands over the
 * text in strings_; finish completes the output and reports failure.
 */
#include "pcm_writer.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "descriptor_write.h"
#include "input_stream.h"
#include "pcm16_writer.h"

namespace zaudec {

namespace {

// AIFF's sizes are 32-bit: the audio and the header's chunks must stay below 4 GiB.
constexpr uint64_t kAiffMaxBytes = 0xFFFFFFFFu - 64;

// The types libsndfile writes: FLAC and AIFF.
int sndfile_format(OutputFormat format) {
    // libsndfile's format is a container type combined with a sample encoding, here 16-bit for
    // both.
    return (format == OutputFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_AIFF) | SF_FORMAT_PCM_16;
}

}  // namespace

PcmWriter::PcmWriter(OutputFormat format, int fd) : format_(format), fd_(fd) {}

PcmWriter::~PcmWriter() {
    // Reached with a file still open only when finish did not run; the result of closing is not
    // reported.
    if (file_) sf_close(file_);
}

void PcmWriter::open(int32_t sampling_rate, int32_t channels) {
    channels_ = channels;
    sampling_rate_ = sampling_rate;
    if (format_ == OutputFormat::Wav || format_ == OutputFormat::Raw) {
        direct_ = std::make_unique<Pcm16Writer>(fd_, sampling_rate, channels, format_ == OutputFormat::Wav, strings_);
        return;
    }
    SF_INFO info{};
    info.samplerate = sampling_rate;
    info.channels = channels;
    info.format = sndfile_format(format_);
    // SF_FALSE keeps sf_close from closing the descriptor, which remains the caller's.
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (!file_) throw DecodeError(std::string("cannot write the output: ") + sf_strerror(nullptr));
    // FLAC and AIFF take their text before the first samples.
    for (const auto& [type, text] : strings_) sf_set_string(file_, type, text.c_str());
}

void PcmWriter::write(const int16_t* samples, int32_t frames) {
    if (frames <= 0) return;
    if (direct_) return direct_->write(samples, frames);
    if (format_ == OutputFormat::Aiff) {
        // Counted before the write, so the block that would pass the limit is not written. Stereo
        // adds 4 bytes per frame.
        aiff_bytes_ += static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels_) * 2;
        if (aiff_bytes_ > kAiffMaxBytes)
            throw DecodeError("AIFF holds at most 4 GiB of audio (-t wav becomes RF64 past it; or -t flac)");
    }
    const sf_count_t written = sf_writef_short(file_, samples, frames);
    if (written != frames) throw DecodeError(std::string("cannot write the output: ") + sf_strerror(file_));
}

void PcmWriter::finish() {
    if (direct_) {
        // The writer is moved out first, and file_ is cleared likewise below. Even if completing
        // fails, a second finish does nothing and the destructor does not close the file again.
        const std::unique_ptr<Pcm16Writer> direct = std::move(direct_);
        direct->finish();
        return;
    }
    if (!file_) return;
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0) throw DecodeError("cannot complete the output");
}

void write_bytes(int fd, const uint8_t* bytes, size_t count) {
    if (!write_fully(fd, bytes, count)) throw DecodeError("cannot write the output: " + std::generic_category().message(errno));
}

}  // namespace zaudec
