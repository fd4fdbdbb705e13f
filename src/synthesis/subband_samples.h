// The shape of the subband samples that every layer hands to the polyphase synthesis: 32
// subbands per time slot, and the 18 slots of a Layer III granule (its 576 lines).
#pragma once

#include <cstdint>

namespace zau {

constexpr int32_t kSubbands = 32;
constexpr int32_t kSlotsPerGranule = 18;
constexpr int32_t kGranuleLines = kSubbands * kSlotsPerGranule;

}  // namespace zau
