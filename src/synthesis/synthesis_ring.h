// The history of both channels' polyphase synthesis: per channel a ring of the V vectors of the
// last 16 slots (64 values each, the newest first from its offset), and the headroom at which
// the channel's values are held. Every vector is stored twice, at its place in the ring and
// kSize values after it, so that the 16 vectors from any offset lie in order without a wrap.
#pragma once

#include <cstdint>
#include <cstring>

namespace zau {

// Headroom is at most this many bits.
constexpr int32_t kMaxHeadroom = 12;

struct SynthesisRing {
    static constexpr int32_t kVectorSize = 64;
    static constexpr int32_t kSize = 16 * kVectorSize;

    // Where each channel's next V vector goes.
    int32_t offset[2];
    // Bits by which a channel's synthesis runs below the subband scale: 0 normally; raised when
    // its subband samples would overload the synthesis, until the next reset.
    int32_t headroom[2];
    static constexpr int32_t kStored = 2 * kSize;

    alignas(32) int16_t values[2][kStored];

    // Position i wrapped into a channel's ring.
    static constexpr int32_t wrap(int32_t i) { return i & (kSize - 1); }

    // Silent history at headroom 0, as set-up and reset leave it; cleared member by member, as
    // the fuzz build pads the record between its members.
    void clear() {
        offset[0] = offset[1] = 0;
        headroom[0] = headroom[1] = 0;
        std::memset(values, 0, sizeof values);
    }

    // Where channel ch's next V vector goes (and its copy, kSize later); the offset moves on one
    // vector lower, to the one after it, so that V[k] of the slot (newest first) is
    // values[ch][wrap(o + k)], and values[ch][o + k] for k < kSize.
    int32_t advance(int32_t ch) {
        const int32_t o = wrap(offset[ch]);
        offset[ch] = wrap(o - kVectorSize);
        return o;
    }
};

}  // namespace zau
