// The history of both channels' polyphase synthesis and the headroom at which each channel's
// values are held. The windowing of a slot meets the values of its 16 latest V vectors in
// pairs, V_d[j] with V_(d+1)[32 + j] (d = 0, 2, .., 14 counting back from the newest, j = 0..31),
// so the ring keeps them paired: per channel 16 entries, entry d holding the 32 pairs
// (V_d[j], V_(d+1)[32 + j]) interleaved, and apart from the ring V_0[32..63], which the next
// slot's entry pairs. Every entry is stored twice, at its place in the ring and kSize values
// after it, so that the 16 entries from any offset lie in order without a wrap.
#pragma once

#include <cstdint>
#include <cstring>

namespace zau {

// Headroom is at most this many bits.
constexpr int32_t kMaxHeadroom = 12;

struct SynthesisRing {
    static constexpr int32_t kVectorSize = 64;
    static constexpr int32_t kSize = 16 * kVectorSize;
    static constexpr int32_t kStored = 2 * kSize;

    // Where each channel's next entry goes.
    int32_t offset[2];
    // Bits by which a channel's synthesis runs below the subband scale: 0 normally; raised when
    // its subband samples would overload the synthesis, until the next reset.
    int32_t headroom[2];
    alignas(32) int16_t values[2][kStored];
    // V_0[32..63] of each channel.
    alignas(16) int16_t upper_half[2][kVectorSize / 2];

    // Position i wrapped into a channel's ring.
    static constexpr int32_t wrap(int32_t i) { return i & (kSize - 1); }

    // Silent history at headroom 0, as set-up and reset leave it; cleared member by member, as
    // the fuzz build pads the record between its members.
    void clear() {
        offset[0] = offset[1] = 0;
        headroom[0] = headroom[1] = 0;
        std::memset(values, 0, sizeof values);
        std::memset(upper_half, 0, sizeof upper_half);
    }

    // Where channel ch's next entry goes (and its copy, kSize later); the offset moves on one
    // entry lower, to the one after it, so that entry d of the slot is at values[ch] + o + 64 d.
    int32_t advance(int32_t ch) {
        const int32_t o = wrap(offset[ch]);
        offset[ch] = wrap(o - kVectorSize);
        return o;
    }
};

}  // namespace zau
