// The decoders the benchmark compares. Each decodes a whole elementary MPEG audio stream from
// memory into interleaved 16-bit PCM in memory, creating and destroying its own decoder state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zau_bench {

// Interleaved 16-bit output, grown as needed; decoders write from the start and report how many
// values they wrote. A buffer that is reused keeps its size, so that repeated runs do not
// allocate.
struct PcmBuffer {
    std::vector<int16_t> values;
    size_t count = 0;

    // Room for n more values after the current count.
    int16_t* reserve(size_t n) {
        if (count + n > values.size()) values.resize((count + n) * 2);
        return values.data() + count;
    }
};

// The compressed stream as read from a file, followed by zero bytes that libmad needs after the
// last frame; `size` excludes them.
struct InputFile {
    std::string name;
    std::vector<uint8_t> bytes;
    size_t size = 0;
};

using DecodeFunction = bool (*)(const InputFile& input, PcmBuffer& pcm);

// A decoder of the comparison; `decode` is null for one whose library this build lacks.
struct Decoder {
    const char* name;
    DecodeFunction decode;
};

extern const Decoder zauam6_decoder;
extern const Decoder mpg123_decoder;
extern const Decoder mad_decoder;

bool decode_zauam6(const InputFile& input, PcmBuffer& pcm);
// With on, decode_zauam6 sets a user callback that does nothing, so that the figures include
// the reports.
void set_zauam6_callback(bool on);

// libmpg123's decoder of choice (the first, fastest one this CPU supports), or "absent".
std::string mpg123_decoder_name();

}  // namespace zau_bench
