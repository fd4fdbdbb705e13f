// The variants of the slot synthesis (the plain integer reference and its SIMD forms, all with
// identical output) and the run-time choice of the fastest one this CPU runs.
#pragma once

#include <cstdint>

namespace zau {

struct SynthesisRing;

// One slot of channel ch, as synthesize_slot.
using SlotSynthesis = void (*)(int16_t* samples, int32_t count, SynthesisRing& ring, int32_t ch, int16_t* out);
// Channel 1's slot written interleaved with channel 0's PCM, as synthesize_right_slot.
using RightSlotSynthesis = void (*)(int16_t* samples, int32_t count, SynthesisRing& ring, const int16_t* left, int16_t* out);

// Both forms of one variant.
struct SlotSyntheses {
    SlotSynthesis slot;
    RightSlotSynthesis right_slot;
};

// sse2_8reg is the SSE2 form laid out for the eight vector registers of i386.
enum class SynthesisVariant : int32_t { plain, sse2, avx2, sse2_8reg };

// Whether this build may run AVX2 code and the CPU (with its operating system) runs it. A build
// configured with ZAU_MEASURE_WITHOUT_AVX2 answers no, to measure the decoder as a CPU without
// AVX2 runs it.
bool cpu_runs_avx2();

// The variant's function, or null when this build or this CPU cannot run it.
SlotSynthesis synthesis_variant(SynthesisVariant variant);
RightSlotSynthesis right_synthesis_variant(SynthesisVariant variant);

// The fastest variant that runs here (both forms, or the one-channel form), chosen on the first
// call; in a build configured with ZAU_MEASURE_SYNTHESIS, that variant wherever it runs.
const SlotSyntheses& fastest_slot_syntheses();
SlotSynthesis fastest_slot_synthesis();

}  // namespace zau
