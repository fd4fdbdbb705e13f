/*
 * Fills the scale factor table once, even with concurrent callers; every third entry halves the
 * value, from 32768 at entry 0.
 */
#include <cmath>
#include <cstdint>
#include <mutex>

#include "decoder/tables.h"

namespace zau {

float ScalefactorTable[64];

void build_scalefactor_table() {
    static std::once_flag built;
    std::call_once(built, [] {
        for (int32_t i = 0; i < 64; ++i) {
            ScalefactorTable[i] = static_cast<float>(std::pow(2.0, 1.0 - i * 0.3333333333333333) * 16384.0);
        }
    });
}

}  // namespace zau
