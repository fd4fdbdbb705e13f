// Resources: thousands of create/decode/destroy cycles of streams, creations that fail half
// way, and create/copy/destroy cycles of frame records leave nothing behind. LeakSanitizer
// (the asan preset) reports any block still allocated at exit; with glibc's allocator (plain
// builds) the heap in use is also measured around the cycles and must not grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace zau_test;

namespace {

constexpr int kCycles = 3000;
// Bytes of the heap that a warmed-up process may still gain over all cycles (allocator
// bookkeeping); a leak of a few bytes per cycle exceeds it.
constexpr int64_t kGrowthAllowance = 4096;

// Bytes of the heap in use (arena and mapped blocks), or -1 where it cannot be measured.
int64_t heap_in_use() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// Runs cycle() a few times to warm up (one-time tables, registry), then kCycles times, and
// expects the heap in use to be unchanged within the allowance.
template <class Cycle>
void expect_no_growth(Cycle cycle) {
    for (int i = 0; i < 20; ++i) cycle(i);
    const int64_t before = heap_in_use();
    for (int i = 0; i < kCycles; ++i) cycle(i);
    const int64_t after = heap_in_use();
    if (before >= 0 && after >= 0) {
        EXPECT_LE(after - before, kGrowthAllowance) << "heap grew from " << before << " to " << after << " bytes";
    }
}

std::vector<std::vector<uint8_t>> short_streams() {
    std::vector<std::vector<uint8_t>> streams;
    const std::string dir = vectors_dir();
    if (dir.empty()) return streams;
    for (const char* name : {"l1-fl4", "l2-fl13", "l3-si", "M2L3_compl24"}) {
        std::vector<uint8_t> bytes = read_file(dir + "/conformance/" + name + ".bit");
        bytes.resize(std::min<size_t>(bytes.size(), 6000));
        streams.push_back(bytes);
    }
    return streams;
}

TEST(Leaks, StreamCreateDecodeDestroyCycles) {
    const auto streams = short_streams();
    if (streams.empty()) GTEST_SKIP() << "test data folder not found";
    const RetrievalFn retrievals[] = {zauGetNextAudioFrame, zauGetNextAudioFrameEdit, zauGetNextAudioFrameBin};
    expect_no_growth([&](int i) {
        MemoryStream memory(streams[i % streams.size()], i % 5 == 0 ? 333 : 0);
        ASSERT_EQ(memory.create_result(), 0);
        // Every tenth cycle runs to the end of the data, the others stop after a few frames.
        const int frames = i % 10 == 0 ? 1 << 20 : 1 + i % 4;
        AudioFrame* frame = nullptr;
        for (int f = 0; f < frames && retrievals[i % 3](memory.stream(), &frame) == 0; ++f) {
        }
    });
}

// A source whose creation fails at a chosen point: the connection, or the second stream-list
// query (refused, or no stream). Every failure releases what creation had made.
struct FailingSource {
    AudioSource slots{};
    int32_t connect_answer = 0;
    int32_t second_list_answer = 0;
    int32_t second_list_kind = ZAU_STREAM_KIND_MPEG_AUDIO;

    static FailingSource* of(AudioSource* source) { return reinterpret_cast<FailingSource*>(source); }

    static int32_t ZAU_CALL read(AudioSource*, intptr_t, InputWindow*, int32_t* count) {
        *count = 0;
        return 0;
    }
    static int32_t ZAU_CALL get_stream_list(AudioSource* source, StreamList* list) {
        const bool second = list->capacity > 0;
        list->kind = second ? of(source)->second_list_kind : ZAU_STREAM_KIND_MPEG_AUDIO;
        list->filled = 0;
        return second ? of(source)->second_list_answer : 0;
    }
    static int32_t ZAU_CALL connect(AudioSource* source, intptr_t* handle, int32_t operation) {
        *handle = 1;
        return operation == ZAU_CONNECT ? of(source)->connect_answer : 0;
    }

    FailingSource() {
        slots.read = read;
        slots.get_stream_list = get_stream_list;
        slots.connect = connect;
    }
};

TEST(Leaks, FailedCreationsReleaseEverything) {
    struct Failure {
        int32_t connect_answer;
        int32_t second_list_answer;
        int32_t second_list_kind;
        int32_t expected;
    };
    const Failure failures[] = {
        {ZAU_ERR_SOURCE_CONNECT_FAILED, 0, ZAU_STREAM_KIND_MPEG_AUDIO, ZAU_ERR_FAILURE},
        {ZAU_ERR_SOURCE, 0, ZAU_STREAM_KIND_MPEG_AUDIO, ZAU_ERR_SOURCE},
        {0, ZAU_ERR_SOURCE, ZAU_STREAM_KIND_MPEG_AUDIO, ZAU_ERR_SOURCE},
        {0, 0, ZAU_STREAM_KIND_NONE, ZAU_ERR_UNSUPPORTED_STREAM},
    };
    expect_no_growth([&](int i) {
        const Failure& failure = failures[i % 4];
        FailingSource source;
        source.connect_answer = failure.connect_answer;
        source.second_list_answer = failure.second_list_answer;
        source.second_list_kind = failure.second_list_kind;
        AudioStream* stream = nullptr;
        ASSERT_EQ(zauCreateAudioStream(&stream, &source.slots), failure.expected);
        ASSERT_EQ(stream, nullptr);
    });
}

TEST(Leaks, FrameRecordCreateCopyDestroyCycles) {
    const auto streams = short_streams();
    if (streams.empty()) GTEST_SKIP() << "test data folder not found";
    MemoryStream memory(streams[2]);
    ASSERT_EQ(memory.create_result(), 0);
    AudioFrame* decoded = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &decoded), 0);
    expect_no_growth([&](int i) {
        AudioFrame* first = nullptr;
        AudioFrame* second = nullptr;
        ASSERT_EQ(zauCreateAudioFrame(&first), 0);
        ASSERT_EQ(zauCreateAudioFrame(&second), 0);
        ASSERT_EQ(zauCopyAudioFrame(decoded, first), 0);
        ASSERT_EQ(zauCopyAudioFrame(first, second), 0);
        EXPECT_EQ(second->sample_count, decoded->sample_count);
        if (i % 100 == 0) {
            const size_t values = static_cast<size_t>(decoded->nch) * decoded->sample_count;
            EXPECT_TRUE(std::equal(decoded->pcm, decoded->pcm + values, second->pcm));
        }
        ASSERT_EQ(zauDestroyAudioFrame(first), 0);
        ASSERT_EQ(zauDestroyAudioFrame(second), 0);
    });
}

}  // namespace
