// The Layer III hybrid filterbank: the plan of the granule's subbands, then the widest lanes
// this CPU runs (eight with AVX2, else four, or one plain float without SSE2).
#include "synthesis/hybrid_filterbank.h"

#include <algorithm>

#include "synthesis/hybrid_filterbank_avx2.h"
#include "synthesis/hybrid_filterbank_lanes.h"
#include "synthesis/synthesis_dispatch.h"

namespace zau {

namespace {

// Window row of block types 0, 1, 3 (and 0 for the long subbands of a mixed block).
int32_t window_row(int32_t block_type) { return block_type == 1 ? 1 : (block_type == 3 ? 2 : 0); }

}  // namespace

bool hybrid_variant_runs(HybridVariant variant) {
    if (variant == HybridVariant::avx2) return ZAU_HYBRID_AVX2 && cpu_runs_avx2();
    return true;
}

void hybrid_synthesis_variant(HybridVariant variant, const SideInfo& si, int32_t gr, int32_t ch, const HybridChannel& channel,
                              SynthesisRing& ring) {
    const int32_t block_type = si.window_switching_flag[gr][ch] != 0 ? si.block_type[gr][ch] & 3 : 0;
    const bool mixed = si.mixed_block_flag[gr][ch] != 0;
    const int32_t n = std::clamp(channel.subband_count, 0, kSubbands);
    const int32_t p = std::clamp(channel.prev_subband_count, 0, kSubbands);
    const int32_t m = std::max(n, p);
    const int32_t written = (m + 1) & ~1;

    // Long subbands: all of them, or subbands 0 and 1 of a mixed block, whose only alias
    // boundary is the one between them; they are taken in pairs.
    const int32_t long_row = window_row(block_type);
    GranulePlan plan{0, 0, block_type == 2 ? written : 0, n, mixed ? 0 : long_row, long_row, block_type != 2 && !mixed};
    if (block_type != 2 || mixed) {
        const int32_t long_count = block_type == 2 && m > 2 ? 2 : m;
        plan.long_end = (long_count + 1) & ~1;
        plan.long_present = std::min(n, long_count);
        plan.written = block_type == 2 ? written : plan.long_end;
    }

#if ZAU_HYBRID_AVX2
    if (variant == HybridVariant::avx2 && cpu_runs_avx2()) {
        hybrid_granule_avx2(plan, channel, ring, ch);
    } else {
        hybrid_granule<FloatLanes>(plan, channel, ring, ch);
    }
#else
    static_cast<void>(variant);
    hybrid_granule<FloatLanes>(plan, channel, ring, ch);
#endif
    channel.subband_count = written;
    channel.prev_subband_count = n;
}

void hybrid_synthesis(const SideInfo& si, int32_t gr, int32_t ch, const HybridChannel& channel, SynthesisRing& ring) {
    hybrid_synthesis_variant(cpu_runs_avx2() ? HybridVariant::avx2 : HybridVariant::sse2, si, gr, ch, channel, ring);
}

}  // namespace zau
