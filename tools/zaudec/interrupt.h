// Set by SIGINT and SIGTERM; decoding stops at the next frame and drops its unfinished outputs.
#pragma once

#include <atomic>

namespace zaudec {

extern std::atomic<bool> g_interrupted;

void watch_interrupts();

}  // namespace zaudec
