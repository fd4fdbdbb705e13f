// Decoding allocates nothing: the heap is counted around every retrieval call of whole
// streams of all three layers, the calls that end them with -20 included, and around every
// call of streams that answer -14 for MPEG-2.5 headers. The count interposes glibc's malloc
// family, so the test runs only on glibc builds without a sanitizer (the sanitizers interpose
// malloc themselves).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "support/test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZAU_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZAU_SANITIZED 1
#endif
#if defined(__GLIBC__) && !defined(ZAU_SANITIZED)
#define ZAU_COUNT_ALLOCATIONS 1
#endif

#ifdef ZAU_COUNT_ALLOCATIONS
namespace {
std::atomic<long> allocations{0};
}

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
}
#endif

using namespace zau_test;

namespace {

TEST(NoAllocation, RetrievalOfWholeStreamsAllocatesNothing) {
#ifndef ZAU_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs glibc without a sanitizer";
#else
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto names = list_files(dir + "/conformance", ".bit");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto bytes = read_file(dir + "/conformance/" + name + ".bit");
        for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
            MemoryStream memory(bytes, 4096);
            ASSERT_EQ(memory.create_result(), 0);
            AudioFrame* frame = nullptr;
            long during_frames = 0;
            long before = allocations.load();
            while (retrieve(memory.stream(), &frame) == 0) {
                during_frames += allocations.load() - before;
                before = allocations.load();
            }
            EXPECT_EQ(during_frames, 0) << name;
            EXPECT_EQ(allocations.load() - before, 0) << name << ": the call that met the end of the data";
        }
    }
#endif
}

// An MPEG-2.5 stream (every call -14, then -20), and an MPEG-1 stream whose first header is
// made MPEG-2.5 (one -14, then frames, then -20).
TEST(NoAllocation, RefusedHeadersAndTheEndAllocateNothing) {
#ifndef ZAU_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs glibc without a sanitizer";
#else
    std::vector<uint8_t> damaged = read_file(test_data_dir() + "/sources/tone.mp2");
    ASSERT_GT(damaged.size(), 4u);
    ASSERT_EQ(damaged[0], 0xFF);
    damaged[1] &= 0xE7;
    const std::vector<std::vector<uint8_t> > streams = {read_file(test_data_dir() + "/sources/mpeg25.mp3"), damaged};
    for (const std::vector<uint8_t>& bytes : streams) {
        for (RetrievalFn retrieve : {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin}) {
            MemoryStream memory(bytes, 4096);
            ASSERT_EQ(memory.create_result(), 0);
            AudioFrame* frame = nullptr;
            int32_t refused = 0;
            int32_t result = 0;
            const long before = allocations.load();
            for (int32_t call = 0; call < 1000 && result != ZAU_ERR_END_OF_DATA; ++call) {
                result = retrieve(memory.stream(), &frame);
                if (result == ZAU_ERR_UNSUPPORTED_STREAM) ++refused;
            }
            EXPECT_EQ(allocations.load() - before, 0);
            EXPECT_GT(refused, 0);
            EXPECT_EQ(result, ZAU_ERR_END_OF_DATA);
        }
    }
#endif
}

}  // namespace
