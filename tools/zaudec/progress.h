// The progress bar on standard error: the share of all inputs' bytes read, inputs done, the
// input being decoded, elapsed and remaining time, and the speed as seconds of audio per second.
// Shown only when standard error is a terminal, on one line that fits its width; the messages
// about failed inputs go through it so that they do not mix with the bar. It reaches 100% only
// when every input succeeded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zaudec {

class Progress {
public:
    // Shows the bar when enabled and standard error is a terminal.
    Progress(bool enabled, int64_t total_bytes, size_t inputs);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Safe from every thread.
    void advance(int64_t bytes, double audio_seconds);
    void input_started(const std::string& name);
    void input_done(const std::string& name, bool succeeded);
    // Prints one line on standard error (above the bar).
    void message(const std::string& line);

private:
    void draw_loop();
    void draw(bool final);

    const bool shown_;
    const int64_t total_bytes_;
    const size_t inputs_;
    std::atomic<int64_t> bytes_{0};
    std::atomic<int64_t> audio_microseconds_{0};
    const std::chrono::steady_clock::time_point started_;
    std::mutex mutex_;  // standard error, the stop flag and the fields below
    std::condition_variable stop_signal_;
    bool stopping_ = false;
    size_t done_ = 0;
    size_t failed_ = 0;
    std::vector<std::string> running_;  // the inputs being decoded, oldest first
    std::thread drawer_;
};

}  // namespace zaudec
