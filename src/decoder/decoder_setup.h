// The one-time build of the tables that every stream's decoder shares.
#pragma once

#include <cstdint>

namespace zau {

int32_t build_tables();

}  // namespace zau
