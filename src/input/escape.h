// The escape from a decoding call: a read that yields no bytes (-20) or an unsupported
// stream (-14) abandons the call in progress and returns its code to the armed call.
#pragma once

#include <cstdint>

namespace zau {

struct EscapeSignal {
    int32_t code;
};

[[noreturn]] inline void escape_with(int32_t code) { throw EscapeSignal{code}; }

}  // namespace zau
