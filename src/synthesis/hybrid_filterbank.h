// Layer III hybrid filterbank: alias reduction, IMDCT, windowing, overlap-add, frequency
// inversion, into the subband samples of the polyphase synthesis.
#pragma once

#include <cstdint>

#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_ring.h"
#include "zauam6.h"

namespace zau {

// One channel's Layer III arrays that the filterbank works on.
struct HybridChannel {
    float* xr;                    // the granule's spectrum, destroyed
    float* overlap;               // the second halves of the previous granule's transforms
    int16_t (*out)[kSubbands];    // the granule's 18 slots of subband samples
    int32_t& subband_count;       // in: the subbands requantisation filled; out: the even number written
    int32_t& prev_subband_count;  // the previous granule's subband_count on input
};

// Channel ch of granule gr, with the block type of its side information: the spectrum and the
// overlap (slot n of subband sb at 32 n + sb) become 18 slots of subband samples, at the
// channel's synthesis headroom, which first follows what the granule needs (up at once, and
// back down as the history allows). In the widest lanes this CPU runs.
void hybrid_synthesis(const SideInfo& si, int32_t gr, int32_t ch, const HybridChannel& channel, SynthesisRing& ring);

// The lane widths of the filterbank, all with identical output: four SSE lanes (one plain
// float without SSE2), and eight AVX2 lanes.
enum class HybridVariant : int32_t { sse2, avx2 };

// Whether this build and this CPU run the variant.
bool hybrid_variant_runs(HybridVariant variant);

// hybrid_synthesis in the variant's lanes, or in those of sse2 where it does not run.
void hybrid_synthesis_variant(HybridVariant variant, const SideInfo& si, int32_t gr, int32_t ch, const HybridChannel& channel,
                              SynthesisRing& ring);

}  // namespace zau
