// The library's 512-byte-aligned blocks (the stream record, every frame sample buffer) sit
// inside a larger heap allocation, so AddressSanitizer alone would not see an access that
// strays into the slack around a block. Under ASan this marks the slack as unaddressable: the
// block's bookkeeping words (the underlying address and the size, 1024 bytes before the block)
// stay readable. A block whose bookkeeping does not look as expected is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAU_FUZZ_HAVE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZAU_FUZZ_HAVE_ASAN 1
#endif

#if defined(ZAU_FUZZ_HAVE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace zau_fuzz {

inline void guard_aligned_block(const void* block) {
#if defined(ZAU_FUZZ_HAVE_ASAN)
    constexpr size_t kSlack = 2048;
    constexpr size_t kBookkeeping = 1024;
    if (!block) return;
    const auto* start = static_cast<const unsigned char*>(block);
    const unsigned char* words = start - kBookkeeping;
    const unsigned char* base;
    size_t size;
    std::memcpy(&base, words, sizeof base);
    std::memcpy(&size, words + sizeof base, sizeof size);
    const ptrdiff_t lead = start - base;
    if (lead < static_cast<ptrdiff_t>(kSlack - 511) || lead > static_cast<ptrdiff_t>(kSlack) || size > (1u << 24)) return;
    const unsigned char* words_end = words + sizeof base + sizeof size;
    const unsigned char* allocation_end = base + size + kSlack;
    ASAN_POISON_MEMORY_REGION(base, static_cast<size_t>(words - base));
    ASAN_POISON_MEMORY_REGION(words_end, static_cast<size_t>(start - words_end));
    ASAN_POISON_MEMORY_REGION(start + size, static_cast<size_t>(allocation_end - (start + size)));
#else
    (void)block;
#endif
}

}  // namespace zau_fuzz
