// The text of the progress bar's line, made to fit a terminal's width.
#pragma once

#include <cstddef>
#include <string>

namespace zaudec {

struct ProgressState {
    double fraction = 0;  // 0 to 1
    size_t done = 0;
    size_t inputs = 0;
    double elapsed = 0;     // seconds
    double remaining = -1;  // seconds; below 0 when not known yet
    double speed = 0;       // seconds of audio per second
    std::string name;       // the input being decoded; empty for none
    std::string outcome;    // at the end: "interrupted", "2 failed", or empty
};

// The line, at most width - 1 columns wide (the last column would wrap on some terminals).
// What does not fit is left out: first the speed, then the count of inputs, then the bar; the
// name is shortened at its start.
std::string progress_line(const ProgressState& state, size_t width);

// [h:]mm:ss
std::string clock_text(double seconds);

}  // namespace zaudec
