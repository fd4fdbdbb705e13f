// Times on the command line: seconds ("90", "1.5", "2e3") or [hh:]mm:ss[.fff] ("1:30",
// "01:02:03.250").
#pragma once

#include <optional>
#include <string>

namespace zaudec {

// The longest time zaudec takes: its sample count at the highest rate (48 kHz) stays far inside
// the signed 64-bit range.
constexpr double kMaxSeconds = 1e12;

// The time in seconds (infinite when the number overflows a double), or nothing when the text
// is not written as a time.
std::optional<double> parse_time(const std::string& text);

// A time in seconds for a message ("90 s", "1.5 s").
std::string seconds_text(double seconds);

}  // namespace zaudec
