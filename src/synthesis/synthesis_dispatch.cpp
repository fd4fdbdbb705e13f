#include "synthesis/synthesis_dispatch.h"

#include "synthesis/polyphase.h"
#include "synthesis/synthesis_avx2.h"
#include "synthesis/synthesis_sse2.h"
#include "synthesis/synthesis_sse2_8reg.h"

namespace zau {

bool cpu_runs_avx2() {
#if ZAU_SYNTHESIS_AVX2 && !ZAU_MEASURE_WITHOUT_AVX2
    // GCC and Clang report AVX2 only when the operating system also saves the 256-bit registers.
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
#else
    return false;
#endif
}

SlotSynthesis synthesis_variant(SynthesisVariant variant) {
    switch (variant) {
        case SynthesisVariant::plain: return synthesize_slot;
        case SynthesisVariant::sse2:
#if ZAU_SYNTHESIS_SSE2
            return synthesize_slot_sse2;
#else
            return nullptr;
#endif
        case SynthesisVariant::sse2_8reg:
#if ZAU_SYNTHESIS_SSE2_8REG
            return synthesize_slot_sse2_8reg;
#else
            return nullptr;
#endif
        case SynthesisVariant::avx2:
#if ZAU_SYNTHESIS_AVX2
            return cpu_runs_avx2() ? synthesize_slot_avx2 : nullptr;
#else
            return nullptr;
#endif
    }
    return nullptr;
}

SlotSynthesis fastest_slot_synthesis() {
    static const SlotSynthesis chosen = [] {
#ifdef ZAU_MEASURE_SYNTHESIS
        // A build for measurement only runs the variant it was configured with, where it runs.
        if (const SlotSynthesis synthesis = synthesis_variant(SynthesisVariant::ZAU_MEASURE_SYNTHESIS)) return synthesis;
#endif
        // Fastest first, as measured on each target: on i386 the windowing laid out for its eight
        // vector registers beats the SSE2 form written for sixteen; on x86-64 it does not.
#if defined(__i386__)
        constexpr SynthesisVariant kFastestFirst[] = {SynthesisVariant::avx2, SynthesisVariant::sse2_8reg, SynthesisVariant::sse2};
#else
        constexpr SynthesisVariant kFastestFirst[] = {SynthesisVariant::avx2, SynthesisVariant::sse2};
#endif
        for (const SynthesisVariant variant : kFastestFirst) {
            if (const SlotSynthesis synthesis = synthesis_variant(variant)) return synthesis;
        }
        return synthesis_variant(SynthesisVariant::plain);
    }();
    return chosen;
}

}  // namespace zau
