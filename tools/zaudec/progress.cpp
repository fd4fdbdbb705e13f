#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace zaudec {

namespace {
constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;
}  // namespace

Progress::Progress(bool enabled, int64_t total_bytes, size_t inputs)
    : shown_(enabled && isatty(STDERR_FILENO)), total_bytes_(total_bytes), inputs_(inputs),
      started_(std::chrono::steady_clock::now()) {
    if (shown_) drawer_ = std::thread([this] { draw_loop(); });
}

Progress::~Progress() {
    if (!shown_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    drawer_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    draw(true);
}

void Progress::advance(int64_t bytes, double audio_seconds) {
    bytes_ += bytes;
    audio_microseconds_ += static_cast<int64_t>(audio_seconds * 1e6);
}

void Progress::input_done() { ++done_; }

void Progress::message(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shown_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Progress::draw_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_signal_.wait_for(lock, kRedraw, [this] { return stopping_; })) draw(false);
}

// Called with the mutex held.
void Progress::draw(bool final) {
    const double read = total_bytes_ > 0 ? std::min(1.0, static_cast<double>(bytes_) / total_bytes_) : 0.0;
    // Tags and container overhead are not counted as read: all inputs done is all done.
    const double fraction = done_ == inputs_ ? 1.0 : read;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double speed = elapsed > 0 ? audio_microseconds_ / 1e6 / elapsed : 0.0;
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r\033[K[%s] %3d%%  %zu/%zu  %.1fx realtime", bar, static_cast<int>(fraction * 100), done_.load(), inputs_,
                 speed);
    if (final) std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace zaudec
