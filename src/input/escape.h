// The escape from a decoding call: a read that yields no bytes (-20) or an unsupported
// stream (-14) abandons the call in progress and returns its code to the armed call. The
// escape jumps back to the context saved when the call was armed, so that it allocates
// nothing; the code it passes over owns no resource and has no destructor to run.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "zauam6.h"

namespace zau {

struct EscapePoint {
    std::jmp_buf context;
    volatile int32_t code;  // written by the escape, read after the jump
};

// The point armed for the window's call in progress; none outside one. It is kept beside the
// window record, out of reach of the source that the record is handed to.
EscapePoint*& window_escape_point(InputWindow* window);

[[noreturn]] inline void escape_with(InputWindow* window, int32_t code) {
    EscapePoint* point = window_escape_point(window);
    point->code = code;
    std::longjmp(point->context, 1);
}

// Runs body with an escape point armed on window: body's result, or the code of an escape.
// An enclosing call's point is armed again on the way out.
template <class Body>
int32_t run_armed(InputWindow* window, Body body) {
    EscapePoint point;
    EscapePoint* const enclosing = window_escape_point(window);
    window_escape_point(window) = &point;
    if (setjmp(point.context) != 0) {
        window_escape_point(window) = enclosing;
        return point.code;
    }
    const int32_t result = body();
    window_escape_point(window) = enclosing;
    return result;
}

}  // namespace zau
