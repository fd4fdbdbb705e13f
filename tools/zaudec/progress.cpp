/*
 * Keeps a status line on standard error current while other threads do the work. They add to two
 * atomic counters without a lock, and change the list of running inputs under a mutex that also
 * guards the terminal. A thread started by the constructor redraws from this state every 200 ms.
 * The destructor stops that thread and then draws the closing line itself.
 */
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "interrupt.h"
#include "progress_line.h"

namespace zaudec {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr size_t kDefaultWidth = 80;

size_t terminal_width() {
    winsize size{};
    // A terminal that does not know its size can report 0 columns, which counts as no answer here.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultWidth;
}

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Progress::Progress(bool enabled, int64_t total_bytes, size_t inputs)
    : shown_(enabled && isatty(STDERR_FILENO)),
      total_bytes_(total_bytes),
      inputs_(inputs),
      started_(std::chrono::steady_clock::now()) {
    if (shown_) {
        // The thread may start in the constructor's body because every member is initialised by
        // then.
        drawer_ = std::thread([this] {
            block_interrupts_in_this_thread();
            draw_loop();
        });
    }
}

Progress::~Progress() {
    if (!shown_) return;
    {
        // Set under the mutex, so that the drawer cannot miss it between testing the flag and
        // going to sleep. The lock must be gone before the join, since the drawer needs it to wake
        // up.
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
    // Summed as whole microseconds in an atomic integer: 0.5 s adds 500000.
    audio_microseconds_ += static_cast<int64_t>(audio_seconds * 1e6);
}

void Progress::input_started(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.push_back(name);
}

void Progress::input_done(const std::string& name, bool succeeded) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes out one entry only, so a second running input of the same name stays listed.
    const auto found = std::find(running_.begin(), running_.end(), name);
    if (found != running_.end()) running_.erase(found);
    ++done_;
    if (!succeeded) ++failed_;
}

void Progress::message(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Wipes the bar's line so that the message takes its place; the next redraw puts the bar below
    // it.
    if (shown_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Progress::draw_loop() {
    // The wait gives up the mutex while it sleeps and holds it again whenever draw runs.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_signal_.wait_for(lock, kRedraw, [this] { return stopping_; })) draw(false);
}

// Called with the mutex held.
void Progress::draw(bool final) {
    const double read = total_bytes_ > 0 ? std::min(1.0, static_cast<double>(bytes_) / total_bytes_) : 0.0;
    const bool all_succeeded = done_ == inputs_ && failed_ == 0 && !g_interrupted;
    ProgressState state;
    // Tags and container overhead are not counted as read: all inputs done is all done; short
    // of that, the bar stays below 100%.
    state.fraction = all_succeeded ? 1.0 : std::min(read, 0.99);
    state.done = done_;
    state.inputs = inputs_;
    state.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Assumes the pace so far goes on: 30 s for a fraction of 0.25 leaves 30 * 0.75 / 0.25 = 90 s.
    // Otherwise remaining keeps its -1, for not known.
    if (state.fraction > 0 && state.elapsed > 0) state.remaining = state.elapsed * (1 - state.fraction) / state.fraction;
    state.speed = state.elapsed > 0 ? audio_microseconds_ / 1e6 / state.elapsed : 0.0;
    if (!final && !running_.empty()) state.name = base_name(running_.front());
    if (final && g_interrupted) {
        state.outcome = "interrupted";
    } else if (final && failed_ > 0) {
        state.outcome = std::to_string(failed_) + " failed";
    } else if (final) {
        state.outcome = "done";
    }
    std::fprintf(stderr, "\r\033[K%s", progress_line(state, terminal_width()).c_str());
    if (final) std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace zaudec
