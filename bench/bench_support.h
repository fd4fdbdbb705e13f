// Timing, input loading and reporting helpers of the benchmark.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "decoders.h"

namespace zau_bench {

template <typename Call>
double time_call(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values);

// RMS of the difference over the shorter of the two outputs, in 16-bit units.
double rms_difference(const PcmBuffer& a, const PcmBuffer& b);

// The load average and the number of cores, so that a reader can judge the figures.
void print_machine_load();

// Reads the named files (paths, or names inside dir), or every MPEG audio file of dir.
bool load_inputs(const std::string& dir, const std::vector<std::string>& names, std::vector<InputFile>* inputs);

// Output samples per microsecond when `threads` threads each decode the input `reps` times,
// all starting together: the total output over the wall time until the last one finishes.
double parallel_throughput(const InputFile& input, DecodeFunction decode, int threads, int reps);

}  // namespace zau_bench
