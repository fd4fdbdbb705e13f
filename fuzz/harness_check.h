// A broken promise of the interface found by a harness: printed, then the process aborts so
// that the fuzzer records the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZAU_FUZZ_REQUIRE(condition, what)                                                   \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "harness check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, \
                         what, #condition);                                                 \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
