// Streams on several threads. Eight threads are released at the same moment and each creates
// its first stream at once, so the one-time tables are built while the other creations wait
// for them; then every thread decodes streams of its own while the others decode theirs.
// Every output must equal that of a decode on a single thread afterwards. Under
// ThreadSanitizer (the tsan preset) this also shows that nothing is shared without
// synchronisation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

constexpr int kThreads = 8;

// Releases every waiting thread once all have arrived.
class StartGate {
public:
    explicit StartGate(int parties) : waiting_(parties) {}
    void arrive_and_wait() {
        waiting_.fetch_sub(1);
        while (waiting_.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting_;
};

std::vector<std::vector<uint8_t>> conformance_streams(const std::string& dir) {
    std::vector<std::vector<uint8_t>> streams;
    for (const std::string& name : list_files(dir + "/conformance", ".bit")) {
        streams.push_back(read_file(dir + "/conformance/" + name + ".bit"));
    }
    return streams;
}

void expect_same_decode(const Decoded& threaded, const Decoded& single, const std::string& what) {
    EXPECT_EQ(threaded.end_code, single.end_code) << what;
    EXPECT_EQ(threaded.frames, single.frames) << what;
    EXPECT_EQ(threaded.frame_sample_counts, single.frame_sample_counts) << what;
    EXPECT_TRUE(threaded.pcm == single.pcm) << what << ": samples differ";
}

// Thread t decodes streams t, t + 8, t + 16, ...; the first of them right at the gate.
TEST(Threads, FirstCreationsAtOnceThenConcurrentDecodesMatchOneThread) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto streams = conformance_streams(dir);
    ASSERT_GE(streams.size(), static_cast<size_t>(kThreads));

    std::vector<Decoded> threaded(streams.size());
    StartGate gate(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.arrive_and_wait();
            for (size_t i = static_cast<size_t>(t); i < streams.size(); i += kThreads) {
                threaded[i] = decode_all(streams[i]);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (size_t i = 0; i < streams.size(); ++i) {
        expect_same_decode(threaded[i], decode_all(streams[i]), "stream " + std::to_string(i));
    }
}

// The same bytes on every thread, each through its own stream, with different read sizes and
// retrieval functions: state of one stream never leaks into another.
TEST(Threads, SameStreamOnEveryThreadGivesTheSameSamples) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const auto bytes = read_file(dir + "/conformance/l3-he_48khz.bit");
    ASSERT_FALSE(bytes.empty());
    const int32_t chunks[kThreads] = {0, 1, 7, 418, 2048, 4096, 32767, 999};

    std::vector<Decoded> threaded(kThreads);
    StartGate gate(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.arrive_and_wait();
            threaded[t] = decode_all(bytes, chunks[t], t % 2 ? zauGetNextAudioFrameEdit : zauGetNextAudioFrame);
        });
    }
    for (std::thread& thread : threads) thread.join();

    const Decoded single = decode_all(bytes);
    ASSERT_GT(single.frames, 0);
    for (int t = 0; t < kThreads; ++t) {
        expect_same_decode(threaded[t], single, "thread " + std::to_string(t) + " chunk " + std::to_string(chunks[t]));
    }
}

}  // namespace
