// SIGINT, SIGTERM, SIGHUP and SIGPIPE (the reader of the output went away): decoding stops at
// the next frame (a write to a closed pipe fails at once) and drops its unfinished outputs, so
// that no temporary file stays behind; the process then ends with 128 + the signal's number.
#pragma once

#include <atomic>

namespace zaudec {

// The signal that arrived; 0 while none has.
extern std::atomic<int> g_interrupted;

void watch_interrupts();

// For threads that write nothing (the progress bar): the signals go to the decoding threads,
// whose blocked writes they end.
void block_interrupts_in_this_thread();

// The exit status after the signal: 128 + its number (130 for SIGINT).
int interrupted_status();

}  // namespace zaudec
