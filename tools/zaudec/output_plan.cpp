/*
 * Works out all output paths before any is written, so that clashes show up as usage errors. The
 * -d directory is made first; then each input gets its target, whose normalized path is compared
 * with the input's own and with those of the earlier targets.
 */
#include "output_plan.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace zaudec {

namespace fs = std::filesystem;

namespace {

const char* extension_of(const Options& options) {
    if (options.raw_frames) return ".mpa";
    switch (options.format) {
        case OutputFormat::Flac: return ".flac";
        case OutputFormat::Aiff: return ".aiff";
        case OutputFormat::Raw: return ".raw";
        default: return ".wav";
    }
}

// The path in a form that names one file however it was written.
std::string normal_form(const fs::path& path) {
    std::error_code error;
    // weakly_canonical resolves links in the part that exists and accepts a missing rest, as
    // outputs often do not exist yet. "a/../x.wav" and "x.wav" thus give the same key.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path.lexically_normal().string() : canonical.string();
}

}  // namespace

std::vector<OutputTarget> plan_outputs(const Options& options) {
    if (!options.output_dir.empty()) {
        std::error_code error;
        if (fs::exists(options.output_dir, error) && !fs::is_directory(options.output_dir, error)) {
            throw UsageError("-d " + options.output_dir + ": not a directory");
        }
        // A directory that already exists is no error here.
        fs::create_directories(options.output_dir, error);
        if (error) throw UsageError("-d " + options.output_dir + ": " + error.message());
    }
    std::vector<OutputTarget> targets;
    std::map<std::string, std::string> writers;  // output, the input that writes it
    for (const std::string& input : options.inputs) {
        OutputTarget target;
        if (options.output == "-") {
            target.to_stdout = true;
            targets.push_back(target);
            continue;
        }
        if (input == "-" && options.output.empty()) throw UsageError("-: standard input needs -o");
        if (!options.output.empty()) {
            std::error_code error;
            if (fs::is_directory(options.output, error)) throw UsageError("-o " + options.output + ": is a directory (use -d)");
            target.path = options.output;
        } else {
            fs::path name = fs::path(input).filename();
            // Only the last extension is replaced: "a.b.mp3" becomes "a.b.wav".
            name.replace_extension(extension_of(options));
            const fs::path dir = options.output_dir.empty() ? fs::path(input).parent_path() : fs::path(options.output_dir);
            target.path = (dir / name).string();
        }
        const std::string output_key = normal_form(target.path);
        // Reached for instance by song.wav with the default type and no -o or -d, whose derived
        // name is song.wav again.
        if (output_key == normal_form(input)) throw UsageError(input + ": the output would replace the input (use -o or -d)");
        // emplace keeps the first entry, so on a clash it->second is the earlier input: a.mp2 and
        // a.mp3 would both write a.wav.
        const auto [it, inserted] = writers.emplace(output_key, input);
        if (!inserted) throw UsageError(input + " and " + it->second + " would both write " + target.path);
        targets.push_back(target);
    }
    return targets;
}

}  // namespace zaudec
