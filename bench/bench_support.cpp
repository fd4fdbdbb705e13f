/*
 * Loads the streams to decode into memory and turns timings and decoder output into the
 * benchmark's figures. Loading comes before any timing, so disk access stays out of the measured
 * runs. The throughput measurement shares one read-only input among its threads, gives each its
 * own output buffer and holds them at a start signal until all have warmed up.
 */
#include "bench_support.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace zau_bench {

namespace {

// libmad reads a few bytes beyond the last frame; zero bytes there end the stream cleanly.
constexpr size_t kGuardBytes = 8;

bool read_input(const std::filesystem::path& path, InputFile* input) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return false;
    }
    input->name = path.filename().string();
    input->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Taken before the guard bytes are appended: a 417-byte file gives size 417 and 425 bytes in
    // the vector.
    input->size = input->bytes.size();
    input->bytes.resize(input->size + kGuardBytes, 0);
    return true;
}

// The comparison is case-sensitive, so a directory scan skips "A.MP3"; files named by the caller
// do not pass through here.
bool is_mpeg_audio_name(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".mp1" || ext == ".mp2" || ext == ".mp3";
}

}  // namespace

// Sorts its own copy, so the caller's order survives. An even count averages the middle two: {9,
// 1, 4, 2} gives (2 + 4) / 2 = 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double rms_difference(const PcmBuffer& a, const PcmBuffer& b) {
    const size_t n = std::min(a.count, b.count);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Doubles, because a difference can reach 65535, whose square overflows a 32-bit int.
        const double d = static_cast<double>(a.values[i]) - static_cast<double>(b.values[i]);
        sum += d * d;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Read from Linux's /proc/loadavg, which a Windows build under wine reaches too (through the
// drive that maps the root); elsewhere the load shows as -1.
void print_machine_load() {
    double load[3] = {-1, -1, -1};
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = -1;
        std::fclose(file);
    }
    std::printf("load average %.2f %.2f %.2f on %u cores\n", load[0], load[1], load[2], std::thread::hardware_concurrency());
}

bool load_inputs(const std::string& dir, const std::vector<std::string>& names, std::vector<InputFile>* inputs) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    // A name that exists as a path wins over the same name inside dir.
    for (const std::string& name : names) paths.push_back(fs::exists(name) ? fs::path(name) : fs::path(dir) / name);
    if (names.empty()) {
        std::error_code error;
        // With the error code, a directory that cannot be opened gives an empty range instead of
        // an exception; the check below then reports it.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
            if (entry.is_regular_file() && is_mpeg_audio_name(entry.path())) paths.push_back(entry.path());
        }
        if (error || paths.empty()) {
            std::fprintf(stderr, "no MPEG audio files in %s\n", dir.c_str());
            return false;
        }
        // Directory iteration has no specified order; sorting keeps the rows of the table
        // comparable between runs.
        std::sort(paths.begin(), paths.end());
    }
    for (const fs::path& path : paths) {
        InputFile input;
        if (!read_input(path, &input)) return false;
        inputs->push_back(std::move(input));
    }
    return true;
}

double parallel_throughput(const InputFile& input, DecodeFunction decode, int threads, int reps) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<PcmBuffer> pcm(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while workers start; pcm already has
        // its full size, so the references into it stay valid.
        workers.emplace_back([&, t] {
            PcmBuffer& out = pcm[static_cast<size_t>(t)];
            decode(input, out);  // warm-up: sizes the output buffer, touches the code and tables
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            for (int r = 0; r < reps; ++r) decode(input, out);
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    const double seconds = time_call([&] {
        go.store(true);
        for (std::thread& worker : workers) worker.join();
    });
    double values = 0.0;
    for (const PcmBuffer& out : pcm) values += static_cast<double>(out.count) * reps;
    // Each count covers one decode, hence the factor reps: 2 threads with 1,000,000 values, 5 reps
    // and 2 seconds give 5 per microsecond.
    return values / seconds / 1e6;
}

}  // namespace zau_bench
