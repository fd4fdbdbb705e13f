// A broken promise of the interface found by a harness: printed, then the process aborts so
// that the fuzzer records the input. Result codes are checked against the set a call may give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#define ZAU_FUZZ_REQUIRE(condition, what)                                                                           \
    do {                                                                                                            \
        if (!(condition)) {                                                                                         \
            std::fprintf(stderr, "harness check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                                           \
        }                                                                                                           \
    } while (0)

namespace zau_fuzz {

inline bool one_of(int32_t result, std::initializer_list<int32_t> allowed) {
    for (int32_t code : allowed) {
        if (code == result) return true;
    }
    return false;
}

}  // namespace zau_fuzz

// The result of a call must be one of the codes listed.
#define ZAU_FUZZ_REQUIRE_CODE(result, ...)                                                            \
    do {                                                                                              \
        const int32_t code_ = (result);                                                               \
        if (!zau_fuzz::one_of(code_, {__VA_ARGS__})) {                                                \
            std::fprintf(stderr, "unexpected result %d from %s\n", static_cast<int>(code_), #result); \
            ZAU_FUZZ_REQUIRE(false, "result code in the function's set");                             \
        }                                                                                             \
    } while (0)
