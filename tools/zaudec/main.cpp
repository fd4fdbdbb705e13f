// zaudec: MPEG audio (or the MPEG audio of a container) to WAV, FLAC, AIFF or raw PCM.
// Exit status: 0 success, 1 an input could not be decoded (or written), 2 a usage error,
// 128 + the signal's number when interrupted (130 for SIGINT).
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "decode_job.h"
#include "info_json.h"
#include "input_stream.h"
#include "interrupt.h"
#include "options.h"
#include "output_file.h"
#include "output_plan.h"
#include "progress.h"
#include "stream_report.h"
#include "zausource.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::string failure_line(const std::string& path, const std::exception& e) { return "zaudec: " + path + ": " + e.what(); }

int64_t total_size(const std::vector<std::string>& paths) {
    int64_t total = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error) total += static_cast<int64_t>(size);
    }
    return total;
}

// --info and --list-streams, one input after the other; --json makes them one JSON array.
int report_inputs(const zaudec::Options& options) {
    int status = 0;
    if (options.json) std::fputs("[\n", stdout);
    for (size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& path = options.inputs[i];
        if (options.json && i > 0) std::fputs(",\n", stdout);
        try {
            const std::string report = options.json   ? zaudec::info_report_json(path, options)
                                       : options.info ? zaudec::info_report(path, options)
                                                      : zaudec::stream_list_report(path, options);
            std::fputs(report.c_str(), stdout);
        } catch (const zaudec::DecodeError& e) {
            if (options.json) std::fputs(zaudec::error_json(path, e.what()).c_str(), stdout);
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", failure_line(path, e).c_str());
            status = kExitFailure;
        }
    }
    if (options.json) std::fputs("\n]\n", stdout);
    return status;
}

// Each worker takes the next input until none is left.
int decode_inputs(const zaudec::Options& options, const std::vector<zaudec::OutputTarget>& targets) {
    zaudec::Progress progress(!options.quiet, total_size(options.inputs), options.inputs.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i = next++; i < options.inputs.size(); i = next++) {
            progress.input_started(options.inputs[i]);
            bool succeeded = false;
            try {
                zaudec::decode_input(options.inputs[i], targets[i], options, progress);
                succeeded = true;
            } catch (const zaudec::DecodeError& e) {
                progress.message(failure_line(options.inputs[i], e));
                failed = true;
            } catch (const std::exception& e) {
                progress.message(failure_line(options.inputs[i], e));
                failed = true;
            }
            progress.input_done(options.inputs[i], succeeded);
        }
    };
    const size_t workers = std::min<size_t>(options.jobs, options.inputs.size());
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (zaudec::g_interrupted) return zaudec::interrupted_status();
    return failed ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<zaudec::Options> options;
    std::vector<zaudec::OutputTarget> targets;
    try {
        options = zaudec::parse_options(argc, argv);
        if (!options) return 0;
        if (!options->info && !options->list_streams) targets = zaudec::plan_outputs(*options);
    } catch (const zaudec::UsageError& e) {
        std::fprintf(stderr, "zaudec: %s\nRun 'zaudec --help' for the options.\n", e.what());
        return kExitUsage;
    }
    // zaudec says in its own words why an input fails; libavformat's notes would only add noise.
    zausource_set_container_log(0);
    if (options->info || options->list_streams) return report_inputs(*options);
    zaudec::remember_file_mode_mask();
    zaudec::watch_interrupts();
    return decode_inputs(*options, targets);
}
