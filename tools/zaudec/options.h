// The command line of zaudec.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zaudec {

enum class OutputFormat { Wav, Flac, Aiff, Raw };

// How --rate converts: libsoxr's band-limited resampler, or the library's linear interpolation.
enum class Resampler { Soxr, Linear };

struct Options {
    std::vector<std::string> inputs;
    std::string output;      // -o: the output of the one input; "-" for standard output
    std::string output_dir;  // -d: where the outputs go (else beside each input)
    OutputFormat format = OutputFormat::Wav;
    bool info = false;
    bool list_streams = false;
    bool json = false;  // --info as JSON
    std::optional<int32_t> stream_id;
    double start = 0.0;
    std::optional<double> duration;
    int32_t rate = 0;  // 0: the stream's own
    Resampler resampler = Resampler::Soxr;
    bool raw_frames = false;
    bool gapless = true;
    bool keep_partial = false;
    bool strict = false;     // damage and changes of format fail the input
    bool overwrite = false;  // -y: replace outputs that exist (else they are refused)
    bool quiet = false;
    unsigned jobs = 1;
};

// A command line that cannot be used; the message is one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options, or nothing when the call only asked for help or the version (already printed).
// Throws UsageError.
std::optional<Options> parse_options(int argc, char** argv);

}  // namespace zaudec
