// Blocks aligned to 512 bytes, whatever alignment was asked (a power of two up to 512).
#pragma once

#include <cstddef>

namespace zau {

void* aligned_block_alloc(size_t size, size_t alignment);
void aligned_block_free(void* block);

}  // namespace zau
