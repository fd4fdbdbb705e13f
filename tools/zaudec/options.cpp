#include "options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "zauam6.h"

namespace zaudec {

namespace {

const std::map<std::string, OutputFormat> kFormatNames = {
    {"wav", OutputFormat::Wav}, {"flac", OutputFormat::Flac}, {"aiff", OutputFormat::Aiff}, {"raw", OutputFormat::Raw}};

const std::map<std::string, OutputFormat> kFormatExtensions = {{".wav", OutputFormat::Wav},   {".flac", OutputFormat::Flac},
                                                               {".aiff", OutputFormat::Aiff}, {".aif", OutputFormat::Aiff},
                                                               {".raw", OutputFormat::Raw},   {".pcm", OutputFormat::Raw}};

// 0x1C0 to 0x1DF or 0x1BD, written in hexadecimal (0x prefix) or decimal.
int32_t parse_stream_id(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    const bool valid = errno == 0 && end && *end == '\0' && !text.empty() &&
                       ((value >= ZAU_STREAM_ID_FIRST_AUDIO && value <= ZAU_STREAM_ID_LAST_AUDIO) || value == ZAU_STREAM_ID_PRIVATE_1);
    if (!valid) throw UsageError("--stream " + text + ": not a stream id (0x1C0 to 0x1DF, or 0x1BD)");
    return static_cast<int32_t>(value);
}

std::string lower_extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void check_consistency(const Options& o, bool format_given) {
    if (o.inputs.empty()) throw UsageError("no input file");
    if (!o.output.empty() && o.inputs.size() > 1) throw UsageError("-o names one output, but there are several inputs (use -d)");
    if (!o.output.empty() && !o.output_dir.empty()) throw UsageError("-o and -d exclude each other");
    if (o.info && o.list_streams) throw UsageError("--info and --list-streams exclude each other");
    if (o.raw_frames && o.rate != 0) throw UsageError("--rate does not apply to --raw-frames");
    if (o.raw_frames && format_given) throw UsageError("--type does not apply to --raw-frames");
    if (!std::isfinite(o.start) || o.start < 0) throw UsageError("--start must be 0 or more seconds");
    if (o.duration && (!std::isfinite(*o.duration) || *o.duration <= 0)) throw UsageError("--duration must be more than 0 seconds");
    if (o.jobs < 1) throw UsageError("-j must be at least 1");
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    std::string type;
    std::string stream;
    CLI::App app{"zaudec: decodes MPEG audio (Layers I, II, III), or the MPEG audio of a container, to WAV, FLAC, AIFF or raw PCM.",
                 "zaudec"};
    app.add_option("inputs", o.inputs, "Input files: elementary MPEG audio or containers (program, transport streams, ...)");
    app.add_option("-o,--output", o.output, "Output file of the one input; - for standard output");
    app.add_option("-d,--output-dir", o.output_dir, "Directory for the outputs (default: beside each input)");
    app.add_option("-t,--type", type, "Output type: wav (default), flac, aiff, raw (16-bit little-endian PCM); "
                                      "default from the -o name's extension");
    app.add_flag("--info", o.info, "Print what each input holds; write nothing");
    app.add_flag("--list-streams", o.list_streams, "List each input's audio streams and their ids; write nothing");
    app.add_option("--stream", stream, "Decode the MPEG audio stream with this id (e.g. 0x1C1)");
    app.add_option("--start", o.start, "Begin at this time, in seconds");
    app.add_option("--duration", o.duration, "Write at most this many seconds");
    CLI::Option* rate = app.add_option("--rate", o.rate, "Convert to this sampling rate (1 to 48000 Hz)");
    app.add_flag("--raw-frames", o.raw_frames, "Write the compressed frames instead of PCM");
    bool no_gapless = false;
    app.add_flag("--no-gapless", no_gapless, "Keep the encoder's info frame, delay and padding");
    app.add_flag("--keep-partial", o.keep_partial, "Keep the output of an input that fails part-way");
    app.add_flag("--strict", o.strict, "Fail an input on damage or a change of format (default: decode through, warn)");
    app.add_flag("-q,--quiet", o.quiet, "No progress bar");
    o.jobs = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("-j,--jobs", o.jobs, "Inputs decoded at the same time (default: one per processor)");
    app.set_version_flag("--version", "zaudec 1.75");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    o.gapless = !no_gapless;
    if (rate->count() > 0 && (o.rate < 1 || o.rate > 48000)) throw UsageError("--rate must lie between 1 and 48000 Hz");
    const bool format_given = !type.empty();
    if (format_given) {
        const auto found = kFormatNames.find(type);
        if (found == kFormatNames.end()) throw UsageError("--type " + type + ": not one of wav, flac, aiff, raw");
        o.format = found->second;
    } else if (!o.output.empty() && o.output != "-") {
        const auto found = kFormatExtensions.find(lower_extension(o.output));
        if (found != kFormatExtensions.end()) o.format = found->second;
    }
    if (!stream.empty()) o.stream_id = parse_stream_id(stream);
    check_consistency(o, format_given);
    return o;
}

}  // namespace zaudec
