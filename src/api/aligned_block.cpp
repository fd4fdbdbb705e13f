/*
 * Over-allocates with malloc, picks an aligned address inside that region and stores the malloc
 * pointer ahead of the block, where the free function reads it back.
 */
#include "api/aligned_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zau {

namespace {
constexpr size_t kSlack = 2048;
constexpr uintptr_t kBlockAlignment = 512;
constexpr size_t kHeaderOffset = 1024;  // the underlying address and the size sit this far before the block
}  // namespace

void* aligned_block_alloc(size_t size, size_t alignment) {
    // Zero passes this test as well.
    if ((alignment & (alignment - 1)) != 0 || alignment > kBlockAlignment) return nullptr;
    if (size > SIZE_MAX - kSlack) return nullptr;
    void* base = std::malloc(size + kSlack);
    if (!base) return nullptr;
    // Rounding down after adding 2048 puts the block 1537 to 2048 bytes past base, which leaves
    // room for the header: base 0x1010 gives block 0x1800 and header 0x1400.
    uintptr_t block = (reinterpret_cast<uintptr_t>(base) + kSlack) & ~(kBlockAlignment - 1);
    auto* header = reinterpret_cast<unsigned char*>(block - kHeaderOffset);
    std::memcpy(header, &base, sizeof base);
    std::memcpy(header + sizeof base, &size, sizeof size);
    return reinterpret_cast<void*>(block);
}

void aligned_block_free(void* block) {
    if (!block) return;
    void* base;
    std::memcpy(&base, static_cast<unsigned char*>(block) - kHeaderOffset, sizeof base);
    std::free(base);
}

}  // namespace zau
