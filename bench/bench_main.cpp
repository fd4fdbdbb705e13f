// zau_bench: decoding speed of zauam6 against libmpg123 and libmad, and of zauam6 on several
// threads at once.
//
//   zau_bench [--reps N] [--dir DIR] [FILE...]            time per output sample, each decoder
//   zau_bench --threads N [--reps N] [--dir DIR] [FILE...] throughput of N streams on N threads
//   --callback                                             zauam6 with a user callback set
//
// FILE is a path or a name inside DIR (default: every .mp1/.mp2/.mp3 of DIR; DIR defaults to
// $ZAU_BENCH or the shared bench folder beside the checkout). An output sample is one 16-bit
// value of one channel.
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

const Decoder kDecoders[] = {
    {"zauam6", decode_zauam6},
    {"libmpg123", decode_mpg123},
    {"libmad", decode_mad},
};
constexpr size_t kDecoderCount = sizeof(kDecoders) / sizeof(kDecoders[0]);

// Every decoder on every file, the repetitions interleaved so that a change in the machine's
// load touches all decoders alike.
int compare_decoders(const std::vector<InputFile>& inputs, int reps) {
    std::printf("median of %d runs, ns per output sample (one 16-bit value); libmpg123 decoder %s\n", reps,
                mpg123_decoder_name().c_str());
    print_machine_load();
    std::printf("%-28s %9s %9s %9s %9s %9s %9s %8s\n", "file", "values", "zauam6", "libmpg123", "libmad", "zau/mpg", "mad/mpg",
                "rms(mpg)");
    PcmBuffer pcm[kDecoderCount];
    bool ok = true;
    for (const InputFile& input : inputs) {
        std::vector<double> seconds[kDecoderCount];
        for (size_t d = 0; d < kDecoderCount; ++d) {
            if (!kDecoders[d].decode(input, pcm[d])) {
                std::printf("%s: %s failed\n", input.name.c_str(), kDecoders[d].name);
                ok = false;
            }
        }
        for (int r = 0; r < reps; ++r) {
            for (size_t d = 0; d < kDecoderCount; ++d) {
                seconds[d].push_back(time_call([&] { kDecoders[d].decode(input, pcm[d]); }));
            }
        }
        double ns[kDecoderCount];
        for (size_t d = 0; d < kDecoderCount; ++d) {
            ns[d] = pcm[d].count ? median(seconds[d]) * 1e9 / static_cast<double>(pcm[d].count) : 0.0;
        }
        std::printf("%-28s %9zu %9.3f %9.3f %9.3f %9.3f %9.3f %8.2f\n", input.name.c_str(), pcm[0].count, ns[0], ns[1], ns[2],
                    ns[0] / ns[1], ns[2] / ns[1], rms_difference(pcm[0], pcm[1]));
        for (size_t d = 1; d < kDecoderCount; ++d) {
            if (pcm[d].count != pcm[0].count) {
                std::printf("  note: %s delivered %zu values\n", kDecoders[d].name, pcm[d].count);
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
        std::fprintf(stderr, "usage: zau_bench [--threads N] [--reps N] [--callback] [--dir DIR] [FILE...]\n");
        return 2;
    }
    std::vector<InputFile> inputs;
    if (!load_inputs(options.dir, options.files, &inputs)) return 1;
    return options.threads > 0 ? compare_threads(inputs, options.threads, options.reps) : compare_decoders(inputs, options.reps);
}
