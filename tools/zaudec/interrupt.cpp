#include "interrupt.h"

#include <pthread.h>
#include <signal.h>

namespace zaudec {

std::atomic<int> g_interrupted{0};

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void on_signal(int signal) { g_interrupted = signal; }

}  // namespace

// Without SA_RESTART: a write blocked on a pipe that nobody reads returns at the signal.
void watch_interrupts() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void block_interrupts_in_this_thread() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int interrupted_status() { return 128 + g_interrupted; }

}  // namespace zaudec
