// libmpg123 as an oracle: a whole elementary stream decoded from memory to interleaved 16-bit
// PCM, without gapless trimming, with the encoder's info frame decoded as audio (as this
// library does), so that both outputs start at the same sample.
#pragma once

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zau_test {

// Limited accuracy: 2^-11 / sqrt(12) of full scale, in 16-bit LSB.
constexpr double kLimitedAccuracyRms = 4.62;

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

// Decodes bytes with this library and with libmpg123, expects every complete frame, the same
// format and the same length from both, prints the difference under name and returns it.
inline Difference difference_from_mpg123(const std::vector<uint8_t>& bytes, const std::string& name) {
    const Decoded ours = decode_all(bytes);
    EXPECT_EQ(ours.end_code, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(ours.frames, count_complete_frames(bytes));

    const Mpg123Output oracle = decode_with_mpg123(bytes);
    EXPECT_FALSE(oracle.pcm.empty()) << "libmpg123 decoded nothing";
    EXPECT_EQ(oracle.channels, ours.nch);
    EXPECT_EQ(oracle.rate, ours.sampling_rate);
    EXPECT_EQ(oracle.pcm.size(), ours.pcm.size());

    const Difference d = compare_pcm(ours.pcm.data(), ours.pcm.size(), oracle.pcm.data(), oracle.pcm.size());
    std::printf("%-28s frames %5d  values %9zu  rms %6.3f  max %5d\n", name.c_str(), ours.frames, d.compared, d.rms,
                d.max_abs);
    return d;
}

}  // namespace zau_test
