/*
 * Lays out the status line for a given width. The percentage and times form a core that is always
 * wanted; the other parts are admitted one by one against the room left, and only then is the line
 * put together in its display order. Widths are counted in characters, so that names in UTF-8 are
 * measured and cut correctly.
 */
#include "progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace zaudec {

namespace {

constexpr size_t kFullBar = 30;
constexpr size_t kShortestBar = 10;
constexpr size_t kShortestName = 12;

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Columns a UTF-8 text takes (one per character).
size_t columns(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The last room columns of the name, marked with "..." where its start is cut.
std::string name_tail(const std::string& name, size_t room) {
    if (columns(name) <= room) return name;
    if (room <= 3) return "";
    // Walks back from the end, counting only bytes that start a character, so the cut never splits
    // one. With room 10, "recording.mp3" keeps 7 and gives "...ing.mp3".
    size_t keep = room - 3;
    size_t at = name.size();
    while (at > 0 && keep > 0) {
        --at;
        if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80) --keep;
    }
    return "..." + name.substr(at);
}

}  // namespace

std::string clock_text(double seconds) {
    // Rounded before it is split, so 59.6 s reads 01:00 and not 00:60. The clamp keeps the value
    // within what llround can return.
    const long long s = std::llround(std::clamp(seconds, 0.0, 3.6e8));
    if (s >= 3600) return printed("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return printed("%02lld:%02lld", s / 60, s % 60);
}

std::string progress_line(const ProgressState& state, size_t width) {
    const size_t room = width > 1 ? width - 1 : 0;
    const double fraction = std::clamp(state.fraction, 0.0, 1.0);
    // Rounded down, so that 100% appears only for a fraction of 1.
    std::string core = printed("%3d%%  ", static_cast<int>(std::floor(fraction * 100))) + clock_text(state.elapsed);
    if (state.outcome.empty())
        core += state.remaining >= 0 ? ", " + clock_text(state.remaining) + " left" : ", --:-- left";
    else
        core += "  " + state.outcome;
    const std::string count = printed("  %zu/%zu", state.done, state.inputs);
    const std::string speed = printed("  %.1fx", state.speed);

    // Taken in order of importance while they fit: the bar at its shortest, the count, the
    // name at its shortest, the speed; then the bar grows and the name takes the rest.
    size_t used = columns(core);
    // A part that does not fit leaves used unchanged, so a shorter one after it may still go in.
    auto take = [&](size_t size) {
        if (used + size > room) return false;
        used += size;
        return true;
    };
    // The 3 are the two brackets and the space after them.
    const bool with_bar = take(kShortestBar + 3);
    const bool with_count = take(count.size());
    const size_t shortest_name = std::min(columns(state.name), kShortestName) + 2;
    const bool with_name = !state.name.empty() && take(shortest_name);
    const bool with_speed = take(speed.size());
    size_t cells = 0;
    if (with_bar) {
        // For width 80 (room 79), a core of 23, a count of 6, a long name and a speed of 7 use 63
        // columns with the shortest bar. The 16 left make the bar 26 cells, and the name stays at
        // 12.
        cells = kShortestBar + std::min(kFullBar - kShortestBar, room - used);
        used += cells - kShortestBar;
    }
    std::string line;
    if (with_bar) {
        const size_t filled = static_cast<size_t>(fraction * static_cast<double>(cells));
        line = "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "] ";
    }
    line += core;
    if (with_count) line += count;
    if (with_speed) line += speed;
    if (with_name) line += "  " + name_tail(state.name, shortest_name - 2 + (room - used));
    // Too long only when the core alone exceeds the room, in which case nothing else was taken.
    return columns(line) <= room ? line : line.substr(0, room);
}

}  // namespace zaudec
