// zau_bench: decoding speed of zauam6 against libmpg123 and libmad, and of zauam6 on several
// threads at once.
//
//   zau_bench [--reps N] [--dir DIR] [FILE...]            time per output sample, each decoder
//   zau_bench --threads N [--reps N] [--dir DIR] [FILE...] throughput of N streams on N threads
//   --only DECODER                                         only zauam6, libmpg123 or libmad (mpg123, mad)
//   --callback                                             zauam6 with a user callback set
//
// FILE is a path or a name inside DIR (default: every .mp1/.mp2/.mp3 of DIR; DIR defaults to
// $ZAU_BENCH or the shared bench folder beside the checkout). An output sample is one 16-bit
// value of one channel. Every decoder decodes each file once untimed, then `reps` times timed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "decoders.h"

namespace zau_bench {

namespace {

struct Options {
    int reps = 9;
    int threads = 0;
    std::string only;
    std::string dir;
    std::vector<std::string> files;
};

bool parse_count(const char* text, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!text[0] || *end || value < 1 || value > 1024) return false;
    *out = static_cast<int>(value);
    return true;
}

bool parse_options(int argc, char** argv, Options* options) {
    const char* env = std::getenv("ZAU_BENCH");
    options->dir = env && env[0] ? env : ZAU_DEFAULT_BENCH;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--reps" && has_value) {
            if (!parse_count(argv[++i], &options->reps)) return false;
        } else if (arg == "--threads" && has_value) {
            if (!parse_count(argv[++i], &options->threads)) return false;
        } else if (arg == "--only" && has_value) {
            options->only = argv[++i];
        } else if (arg == "--callback") {
            set_zauam6_callback(true);
        } else if (arg == "--dir" && has_value) {
            options->dir = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            options->files.push_back(arg);
        } else {
            return false;
        }
    }
    return true;
}

// A figure of the table, or "-" where there is none (a decoder left out or absent).
std::string cell(bool present, double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return present ? text : "-";
}

// The decoders of this build that --only selects (all when empty); false when none.
bool select_decoders(const std::string& only, std::vector<const Decoder*>* decoders) {
    const Decoder* all[] = {&zauam6_decoder, &mpg123_decoder, &mad_decoder};
    for (const Decoder* decoder : all) {
        const std::string name = decoder->name;
        const bool chosen = only.empty() || only == name || "lib" + only == name;
        decoders->push_back(chosen && decoder->decode ? decoder : nullptr);
    }
    return std::any_of(decoders->begin(), decoders->end(), [](const Decoder* d) { return d != nullptr; });
}

// Every selected decoder on every file, the repetitions interleaved so that a change in the
// machine's load touches all decoders alike. Each file is decoded once untimed by every decoder
// (to check it and size the output) before the `reps` timed runs.
int compare_decoders(const std::vector<InputFile>& inputs, int reps, const std::string& only) {
    std::vector<const Decoder*> decoders;
    if (!select_decoders(only, &decoders)) {
        std::fprintf(stderr, "no decoder %s in this build\n", only.c_str());
        return 2;
    }
    const size_t count = decoders.size();
    std::printf("median of %d runs, ns per output sample (one 16-bit value); libmpg123 decoder %s\n", reps,
                mpg123_decoder_name().c_str());
    print_machine_load();
    std::printf("%-28s %9s %9s %9s %9s %9s %9s %8s\n", "file", "values", "zauam6", "libmpg123", "libmad", "zau/mpg", "mad/mpg",
                "rms(mpg)");
    std::vector<PcmBuffer> pcm(count);
    bool ok = true;
    for (const InputFile& input : inputs) {
        std::vector<std::vector<double>> seconds(count);
        size_t values = 0;
        for (size_t d = 0; d < count; ++d) {
            if (!decoders[d]) continue;
            if (!decoders[d]->decode(input, pcm[d])) {
                std::printf("%s: %s failed\n", input.name.c_str(), decoders[d]->name);
                ok = false;
            }
            if (!values) values = pcm[d].count;
        }
        for (int r = 0; r < reps; ++r) {
            for (size_t d = 0; d < count; ++d) {
                if (decoders[d]) seconds[d].push_back(time_call([&] { decoders[d]->decode(input, pcm[d]); }));
            }
        }
        std::vector<double> ns(count, 0.0);
        for (size_t d = 0; d < count; ++d) {
            if (pcm[d].count) ns[d] = median(seconds[d]) * 1e9 / static_cast<double>(pcm[d].count);
        }
        const bool zau = decoders[0] != nullptr;
        const bool mpg = decoders[1] != nullptr;
        const bool mad = decoders[2] != nullptr;
        std::printf("%-28s %9zu %9s %9s %9s %9s %9s %8s\n", input.name.c_str(), values, cell(zau, ns[0], "%.3f").c_str(),
                    cell(mpg, ns[1], "%.3f").c_str(), cell(mad, ns[2], "%.3f").c_str(),
                    cell(zau && mpg, ns[0] / ns[1], "%.3f").c_str(), cell(mad && mpg, ns[2] / ns[1], "%.3f").c_str(),
                    cell(zau && mpg, rms_difference(pcm[0], pcm[1]), "%.2f").c_str());
        for (size_t d = 0; d < count; ++d) {
            if (decoders[d] && pcm[d].count != values) {
                std::printf("  note: %s delivered %zu values\n", decoders[d]->name, pcm[d].count);
            }
        }
    }
    return ok ? 0 : 1;
}

// zauam6 on 1 thread and on N threads at once, each thread decoding its own stream.
int compare_threads(const std::vector<InputFile>& inputs, int threads, int reps) {
    std::printf("zauam6, %d decodes per thread, best of 3 rounds; throughput in output samples per microsecond\n", reps);
    print_machine_load();
    std::printf("%-28s %12s %12s %9s %9s\n", "file", "1 thread", "threads", "speed-up", "per core");
    for (const InputFile& input : inputs) {
        // The best of three rounds each, taken in turn, so that a passing load on the machine
        // does not decide the ratio.
        double one = 0.0;
        double many = 0.0;
        for (int round = 0; round < 3; ++round) {
            one = std::max(one, parallel_throughput(input, decode_zauam6, 1, reps));
            many = std::max(many, parallel_throughput(input, decode_zauam6, threads, reps));
        }
        std::printf("%-28s %12.1f %9.1f x%-2d %9.2f %9.3f\n", input.name.c_str(), one, many, threads, many / one,
                    many / one / threads);
    }
    print_machine_load();
    return 0;
}

}  // namespace

}  // namespace zau_bench

int main(int argc, char** argv) {
    using namespace zau_bench;
    Options options;
    if (!parse_options(argc, argv, &options)) {
        std::fprintf(stderr, "usage: zau_bench [--threads N] [--reps N] [--only DECODER] [--callback] [--dir DIR] [FILE...]\n");
        return 2;
    }
    std::vector<InputFile> inputs;
    if (!load_inputs(options.dir, options.files, &inputs)) return 1;
    std::printf("configuration: %s\n", ZAU_BENCH_CONFIGURATION);
    return options.threads > 0 ? compare_threads(inputs, options.threads, options.reps) : compare_decoders(inputs, options.reps, options.only);
}
