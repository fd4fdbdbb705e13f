#include "interrupt.h"

#include <csignal>
#include <initializer_list>

namespace zaudec {

std::atomic<int> g_interrupted{0};

namespace {
extern "C" void on_signal(int signal) { g_interrupted = signal; }
}  // namespace

void watch_interrupts() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, on_signal);
}

int interrupted_status() { return 128 + g_interrupted; }

}  // namespace zaudec
