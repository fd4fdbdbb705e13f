// libmpg123 as an oracle: a whole elementary stream decoded from memory to interleaved 16-bit
// PCM, without gapless trimming, with the encoder's info frame decoded as audio (as this
// library does), so that both outputs start at the same sample.
#pragma once

#include <mpg123.h>

#include <cstdint>
#include <vector>

namespace zau_test {

struct Mpg123Output {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> pcm;
};

inline Mpg123Output decode_with_mpg123(const std::vector<uint8_t>& bytes) {
    Mpg123Output out;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle) return out;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(handle);
    for (long rate : {16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(handle) == MPG123_OK && mpg123_feed(handle, bytes.data(), bytes.size()) == MPG123_OK) {
        std::vector<unsigned char> chunk(1 << 16);
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, chunk.data(), chunk.size(), &done);
            const int16_t* samples = reinterpret_cast<const int16_t*>(chunk.data());
            out.pcm.insert(out.pcm.end(), samples, samples + done / 2);
            if (result == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(handle, &out.rate, &out.channels, &encoding);
            } else if (result != MPG123_OK) {
                break;
            }
        }
    }
    mpg123_delete(handle);
    return out;
}

}  // namespace zau_test
