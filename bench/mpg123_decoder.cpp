// libmpg123 with its fastest decoder, fed from memory. The info frame is decoded as audio and
// gapless trimming is off, so that it delivers the same frames as zauam6.
#include <mpg123.h>

#include <cstring>

#include "decoders.h"

namespace zau_bench {

namespace {

// The library lists its decoders as a null-terminated array; a null result here makes mpg123_new
// pick its default.
const char* fastest_decoder() {
    const char** decoders = mpg123_supported_decoders();
    return decoders && decoders[0] ? decoders[0] : nullptr;
}

}  // namespace

std::string mpg123_decoder_name() {
    const char* name = fastest_decoder();
    return name ? name : "default";
}

namespace {

bool decode_mpg123(const InputFile& input, PcmBuffer& pcm) {
    pcm.count = 0;
    int error = 0;
    mpg123_handle* handle = mpg123_new(fastest_decoder(), &error);
    if (!handle) return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted formats, so that the loop below leaves signed 16-bit output as the only
    // encoding; the copy into int16_t values relies on that.
    mpg123_format_none(handle);
    for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    // The whole stream is fed at once, without the guard bytes, so a later request for more data
    // means the end of the input.
    bool ok = mpg123_open_feed(handle) == MPG123_OK && mpg123_feed(handle, input.bytes.data(), input.size) == MPG123_OK;
    while (ok) {
        off_t frame_number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle, &frame_number, &audio, &bytes);
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        // A format change is not a failure. Any other code ends the loop, after the bytes that
        // came with it are counted.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) ok = false;
        const size_t n = bytes / sizeof(int16_t);
        // reserve returns the place after the current count, so count may advance only after the
        // copy.
        if (n > 0) std::memcpy(pcm.reserve(n), audio, bytes);
        pcm.count += n;
    }
    mpg123_delete(handle);
    return ok;
}

}  // namespace

const Decoder mpg123_decoder = {"libmpg123", decode_mpg123};

}  // namespace zau_bench
