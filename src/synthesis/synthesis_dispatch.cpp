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

namespace {

// The variant's two forms, null where this build or this CPU cannot run it.
SlotSyntheses variant_syntheses(SynthesisVariant variant) {
    switch (variant) {
        case SynthesisVariant::plain: return {synthesize_slot, synthesize_right_slot};
        case SynthesisVariant::sse2:
#if ZAU_SYNTHESIS_SSE2
            return {synthesize_slot_sse2, synthesize_right_slot_sse2};
#else
            return {};
#endif
        case SynthesisVariant::sse2_8reg:
#if ZAU_SYNTHESIS_SSE2_8REG
            return {synthesize_slot_sse2_8reg, synthesize_right_slot_sse2_8reg};
#else
            return {};
#endif
        case SynthesisVariant::avx2:
#if ZAU_SYNTHESIS_AVX2
            if (cpu_runs_avx2()) return {synthesize_slot_avx2, synthesize_right_slot_avx2};
#endif
            return {};
    }
    return {};
}

}  // namespace

SlotSynthesis synthesis_variant(SynthesisVariant variant) { return variant_syntheses(variant).slot; }

RightSlotSynthesis right_synthesis_variant(SynthesisVariant variant) { return variant_syntheses(variant).right_slot; }

const SlotSyntheses& fastest_slot_syntheses() {
    static const SlotSyntheses chosen = [] {
#ifdef ZAU_MEASURE_SYNTHESIS
        // A build for measurement only runs the variant it was configured with, where it runs.
        const SlotSyntheses measured = variant_syntheses(SynthesisVariant::ZAU_MEASURE_SYNTHESIS);
        if (measured.slot) return measured;
#endif
        // Fastest first, as measured on each target: on i386 the windowing laid out for its eight
        // vector registers beats the SSE2 form written for sixteen; on x86-64 it does not.
#if defined(__i386__)
        constexpr SynthesisVariant kFastestFirst[] = {SynthesisVariant::avx2, SynthesisVariant::sse2_8reg, SynthesisVariant::sse2};
#else
        constexpr SynthesisVariant kFastestFirst[] = {SynthesisVariant::avx2, SynthesisVariant::sse2};
#endif
        for (const SynthesisVariant variant : kFastestFirst) {
            const SlotSyntheses syntheses = variant_syntheses(variant);
            if (syntheses.slot) return syntheses;
        }
        return variant_syntheses(SynthesisVariant::plain);
    }();
    return chosen;
}

SlotSynthesis fastest_slot_synthesis() { return fastest_slot_syntheses().slot; }

}  // namespace zau
