// In the fuzz build the stream record carries 64 bytes of padding after each member (see
// pad_stream_record.cpp); these mark the padding of a stream unaddressable while the stream
// lives, and addressable again before it is destroyed (destruction clears the whole record).
// In other builds they do nothing.
#pragma once

#include <cstddef>

#include "aligned_block_guard.h"

#if defined(ZAU_FUZZ_PADDED_STREAM) && defined(ZAU_FUZZ_HAVE_ASAN)
#include "api/audio_stream.h"
#include "stream_padding.h"
#endif

struct AudioStream;

namespace zau_fuzz {

inline void guard_stream_record(AudioStream* stream) {
#if defined(ZAU_FUZZ_PADDED_STREAM) && defined(ZAU_FUZZ_HAVE_ASAN)
#define ZAU_FUZZ_POISON(member) ASAN_POISON_MEMORY_REGION(stream->member, sizeof stream->member);
    ZAU_FUZZ_STREAM_PADDING(ZAU_FUZZ_POISON)
#undef ZAU_FUZZ_POISON
#endif
    guard_aligned_block(stream);
}

inline void unguard_stream_record(AudioStream* stream) {
#if defined(ZAU_FUZZ_PADDED_STREAM) && defined(ZAU_FUZZ_HAVE_ASAN)
#define ZAU_FUZZ_UNPOISON(member) ASAN_UNPOISON_MEMORY_REGION(stream->member, sizeof stream->member);
    ZAU_FUZZ_STREAM_PADDING(ZAU_FUZZ_UNPOISON)
#undef ZAU_FUZZ_UNPOISON
#else
    (void)stream;
#endif
}

}  // namespace zau_fuzz
