/*
 * Builds a constant kernel set per lane width and picks one at run time. A variant that the build
 * or the CPU cannot run comes back as null, so the picker takes the first non-null one, widest
 * first, and keeps it for the process.
 */
#include "layer3/requant_runs.h"

#include <initializer_list>

#include "layer3/requant_runs_avx2.h"
#include "layer3/requant_runs_in_lanes.h"
#include "synthesis/synthesis_dispatch.h"

namespace zau {

namespace {

constexpr RequantKernels kPlainKernels = requant_kernels_in_lanes<PowerLanes<1>>();
#if ZAU_INT16_LANES
constexpr RequantKernels kSse2Kernels = requant_kernels_in_lanes<PowerLanes<8>>();
#endif

}  // namespace

const RequantKernels* requant_variant(RequantVariant variant) {
    switch (variant) {
        case RequantVariant::plain: return &kPlainKernels;
        case RequantVariant::sse2:
#if ZAU_INT16_LANES
            return &kSse2Kernels;
#else
            return nullptr;
#endif
        case RequantVariant::avx2:
#if ZAU_REQUANT_AVX2
            // The build having this set does not mean the CPU can run it.
            return cpu_runs_avx2() ? &requant_kernels_avx2 : nullptr;
#else
            return nullptr;
#endif
    }
    return nullptr;
}

const RequantKernels& fastest_requant_kernels() {
    static const RequantKernels* const chosen = [] {
        for (const RequantVariant variant : {RequantVariant::avx2, RequantVariant::sse2}) {
            if (const RequantKernels* kernels = requant_variant(variant)) return kernels;
        }
        // Plain is null in no build, so chosen can be dereferenced.
        return requant_variant(RequantVariant::plain);
    }();
    return *chosen;
}

}  // namespace zau
