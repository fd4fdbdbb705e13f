/*
 * Turns the argument vector into an Options value, or throws UsageError with the reason. CLI11
 * fills plain fields directly, while texts that need rules of their own (type, stream, times,
 * resampler) go to local strings first and are converted by the helpers once parsing has
 * succeeded. The conversions run before the rules that tie options to each other, so a malformed
 * value is reported ahead of a bad combination. Past the parse, an empty local string stands for
 * an option that was not given.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

#include "time_text.h"
#include "zauam6.h"

namespace zaudec {

namespace {

// The output types by name (-t) and by the extension of the -o name; both without regard to case.
const std::map<std::string, OutputFormat> kFormatNames = {{"wav", OutputFormat::Wav},   {"flac", OutputFormat::Flac},
                                                          {"aiff", OutputFormat::Aiff}, {"aif", OutputFormat::Aiff},
                                                          {"raw", OutputFormat::Raw},   {"pcm", OutputFormat::Raw}};

// Holds one spelling for each type, for the help and the error messages; kFormatNames accepts aif
// and pcm besides. A new type has to be entered in both.
const char* const kTypeList = "wav, flac, aiff, raw";

const char* const kFooter =
    "Each output is written to a temporary file beside it and renamed once complete; a failed or "
    "interrupted input leaves nothing behind (unless --keep-partial). An output that exists is kept "
    "and its input fails, unless -y is given. WAV past 4 GiB becomes RF64. WAV and AIFF sent to a pipe "
    "are completed in a temporary file first (in TMPDIR); raw and FLAC stream as they come.\n\n"
    "Exit status: 0 success; 1 an input could not be decoded or written (one line \"zaudec: FILE: cause\" "
    "each); 2 a usage error; 128 + N after signal N (130 SIGINT, 129 SIGHUP, 141 SIGPIPE: the reader of "
    "the output went away, 143 SIGTERM).\n\n"
    "Examples:\n"
    "  zaudec music.mp3                   music.wav beside it (gapless for LAME/Xing files)\n"
    "  zaudec -t flac -d out/ *.mp3       one FLAC file each in out/, made if missing\n"
    "  zaudec -t raw -o - music.mp3 | aplay -t raw -f S16_LE -r 44100 -c 2\n"
    "                                     play it (the rate and channels that --info shows)\n"
    "  zaudec --start 1:20 --duration 5 music.mp3\n"
    "                                     5 s from 1:20, sample-exact\n"
    "  zaudec --rate 16000 speech.mp2     converted by libsoxr\n"
    "  zaudec --info --json *.mp3         for scripts";

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, and a plain char of a UTF-8 name
    // can be negative, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// 0x1C0 to 0x1DF or 0x1BD, written in hexadecimal (0x prefix) or decimal.
int32_t parse_stream_id(const std::string& text) {
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good id look bad.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x1C1" and "449" both give 449. Without the
    // prefix, "1C1" stops at the C and is refused, because end then does not point at the closing
    // NUL.
    const long value = std::strtol(text.c_str(), &end, 0);
    const bool valid =
        errno == 0 && end && *end == '\0' && !text.empty() &&
        ((value >= ZAU_STREAM_ID_FIRST_AUDIO && value <= ZAU_STREAM_ID_LAST_AUDIO) || value == ZAU_STREAM_ID_PRIVATE_1);
    if (!valid) throw UsageError("--stream " + text + ": not a stream id (0x1C0 to 0x1DF, or 0x1BD)");
    return static_cast<int32_t>(value);
}

// The extension of the file name, without its dot; empty when there is none.
std::string extension_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "out.d/music" has no extension, while
    // "out.d/a.b.wav" gives "wav". A name that ends in a dot also gives an empty text.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

// A path that names a device or a pipe takes the default type: its name says nothing about it.
bool names_stream(const std::string& path) {
    struct stat info;
    // A path that does not exist yet gives false, so its extension decides the type. stat follows
    // symbolic links, so a link to a device counts as the device. A directory gives true as well;
    // plan_outputs refuses it with a message of its own.
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// An explicit type wins over the name: "-t FLAC -o x.wav" gives Flac. Without one, a missing -o,
// "-" and streams take Wav, and only then is the extension looked up, so "-o x.AIF" gives Aiff. An
// unknown extension is an error rather than a fall back to Wav.
OutputFormat format_of(const std::string& type, const std::string& output) {
    if (!type.empty()) {
        const auto found = kFormatNames.find(lower(type));
        if (found == kFormatNames.end()) throw UsageError("--type " + type + ": not one of " + kTypeList);
        return found->second;
    }
    if (output.empty() || output == "-" || names_stream(output)) return OutputFormat::Wav;
    const std::string extension = extension_of(output);
    const auto found = kFormatNames.find(lower(extension));
    if (found != kFormatNames.end()) return found->second;
    if (extension.empty()) throw UsageError("-o " + output + ": no extension to tell the output type (use -t " + kTypeList + ")");
    throw UsageError("-o " + output + ": unknown output type ." + extension + " (use -t " + kTypeList + ")");
}

// The name is compared without regard to case; an unknown one throws instead of falling back to
// the default.
Resampler resampler_of(const std::string& name) {
    if (lower(name) == "soxr") return Resampler::Soxr;
    if (lower(name) == "linear") return Resampler::Linear;
    throw UsageError("--resampler " + name + ": not one of soxr, linear");
}

// A time option: seconds or [hh:]mm:ss[.fff], 0 up to the largest time.
double parse_time_option(const char* name, const std::string& text) {
    // Caught ahead of parse_time so that a negative time gets its own message instead of "not a
    // time".
    if (!text.empty() && text[0] == '-') throw UsageError(std::string(name) + " must be 0 or more seconds");
    const std::optional<double> seconds = parse_time(text);
    if (!seconds) throw UsageError(std::string(name) + " " + text + ": not a time (seconds, or [hh:]mm:ss[.fff])");
    // Written as a negated <= because each comparison with NaN is false: in this form a NaN would
    // be refused, whereas "> kMaxSeconds" would let it through.
    if (!(*seconds <= kMaxSeconds))
        throw UsageError(std::string(name) + " " + text + ": more than the longest time, 1e12 seconds");
    return *seconds;
}

std::string version_text() {
    std::string text = "zaudec " ZAUDEC_VERSION "\n";
    const VersionInfo* library = nullptr;
    // The library's line is added only when the call returns 0 and has set the pointer; otherwise
    // the text is the program's own version alone. Null tag or date pointers become empty texts,
    // since a std::string must not be built from null.
    if (zauGetAudioLibraryVersion(&library) == 0 && library) {
        text += "zauam6 library " + std::to_string(library->version_number) + "." + std::to_string(library->revision_number) +
                " (" + (library->build_tag ? library->build_tag : "") + ", " + (library->build_date ? library->build_date : "") +
                ")";
    }
    return text;
}

// The rules that need more than one option, or the final value of one; the first that fails is the
// one reported. format_given is passed separately because o.format has a value even when -t was
// absent.
void check_consistency(const Options& o, bool format_given) {
    if (o.inputs.empty()) throw UsageError("no input file");
    if (!o.output.empty() && o.inputs.size() > 1) throw UsageError("-o names one output, but there are several inputs (use -d)");
    if (!o.output.empty() && !o.output_dir.empty()) throw UsageError("-o and -d exclude each other");
    if (o.info && o.list_streams) throw UsageError("--info and --list-streams exclude each other");
    if (o.json && !o.info) throw UsageError("--json applies to --info only");
    // A rate of 0 means that --rate was not given; parse_options has already refused an explicit
    // 0.
    if (o.raw_frames && o.rate != 0) throw UsageError("--rate does not apply to --raw-frames");
    if (o.raw_frames && format_given) throw UsageError("--type does not apply to --raw-frames");
    // parse_time_option lets 0 through, which suits --start, so a zero duration has to be stopped
    // here.
    if (o.duration && *o.duration <= 0) throw UsageError("--duration must be more than 0 seconds");
    // jobs is unsigned, so this catches exactly 0.
    if (o.jobs < 1) throw UsageError("-j must be at least 1");
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    std::string type;
    std::string stream;
    std::string start;
    std::string duration;
    CLI::App app{
        "zaudec: decodes MPEG audio (Layers I, II, III), or the MPEG audio of a container, to WAV, FLAC, AIFF or raw PCM.",
        "zaudec"};
    // Not marked as required, so an empty list passes the parser and check_consistency reports it
    // in the program's own words.
    app.add_option("inputs", o.inputs, "Input files: elementary MPEG audio or containers (program, transport streams, ...)");
    app.add_option("-o,--output", o.output, "Output file of the one input; - for standard output");
    app.add_option("-d,--output-dir", o.output_dir, "Directory for the outputs, made if missing (default: beside each input)");
    app.add_option("-t,--type", type,
                   std::string("Output type, in any case: ") + kTypeList + " (also aif, pcm)" +
                       "; raw is 16-bit little-endian PCM. Default: from the -o name's extension, else wav");
    app.add_flag("-y,--overwrite", o.overwrite, "Replace outputs that exist (without it they are refused)");
    app.add_flag("--info", o.info, "Print what each input holds; write nothing");
    app.add_flag("--json", o.json, "With --info: print a JSON array, one object per input");
    app.add_flag("--list-streams", o.list_streams, "List each input's audio streams and their ids; write nothing");
    app.add_option("--stream", stream, "Decode the MPEG audio stream with this id (e.g. 0x1C1)");
    app.add_option("--start", start, "Begin at this time: seconds (90, 1.5) or [hh:]mm:ss[.fff] (1:30, 0:01:30.500)");
    app.add_option("--duration", duration, "Write at most this long (as --start)");
    // The option's handle is kept because o.rate alone cannot tell "--rate 0" from no --rate: both
    // leave 0 in it.
    CLI::Option* rate = app.add_option("--rate", o.rate, "Convert to this sampling rate (1 to 48000 Hz)");
    std::string resampler;
    app.add_option("--resampler", resampler,
                   "How --rate converts: soxr (default; band-limited, libsoxr) or linear "
                   "(the library's linear interpolation)")
        ->type_name("soxr|linear");
    app.add_flag("--raw-frames", o.raw_frames, "Write the compressed frames instead of PCM");
    bool no_gapless = false;
    app.add_flag("--no-gapless", no_gapless, "Keep the encoder's info frame, delay and padding");
    app.add_flag("--keep-partial", o.keep_partial, "Keep the output of an input that fails part-way");
    app.add_flag("--strict", o.strict, "Fail an input on damage or a change of format (default: decode through, warn)");
    app.add_flag("-q,--quiet", o.quiet, "No progress bar");
    // hardware_concurrency may return 0 when the number is not known, hence the lower bound of 1.
    // It is set before parsing so that -j overwrites it.
    o.jobs = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("-j,--jobs", o.jobs, "Inputs decoded at the same time (default: one per processor)");
    // The text is built on each call of parse_options, with or without --version, so the library
    // is asked for its version each time.
    app.set_version_flag("--version", version_text());
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    o.gapless = !no_gapless;
    // count() limits the check to a rate that was given, as the default of 0 lies outside the
    // range.
    if (rate->count() > 0 && (o.rate < 1 || o.rate > 48000)) throw UsageError("--rate must lie between 1 and 48000 Hz");
    if (!resampler.empty()) o.resampler = resampler_of(resampler);
    if (!start.empty()) o.start = parse_time_option("--start", start);
    if (!duration.empty()) o.duration = parse_time_option("--duration", duration);
    // With --raw-frames both texts are blanked, so a name such as out.mp3 is not refused for its
    // extension and the format simply stays Wav. A -t given alongside is not looked up either;
    // check_consistency refuses it below.
    o.format = format_of(o.raw_frames ? "" : type, o.raw_frames ? "" : o.output);
    if (!stream.empty()) o.stream_id = parse_stream_id(stream);
    check_consistency(o, !type.empty());
    return o;
}

}  // namespace zaudec
