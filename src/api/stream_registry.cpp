#include "api/stream_registry.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "api/audio_stream.h"

namespace zau {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_set<const AudioStream*> live;
    // Counts removals: a thread's memory of a stream it found live holds while this is unchanged.
    std::atomic<uint64_t> removals{0};
};

// Built on first use and never destroyed, so that checks made while the process exits stay valid.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// The stream this thread last found live, and the removal count at that moment: a stream is
// used by one thread at a time, so its checks are answered without the lock until any stream is
// destroyed.
struct LastLive {
    const AudioStream* stream = nullptr;
    uint64_t removals = 0;
};
thread_local LastLive last_live;

bool is_live(const AudioStream* stream) {
    Registry& r = registry();
    if (last_live.stream == stream && last_live.removals == r.removals.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.live.count(stream) == 0) return false;
    last_live = LastLive{stream, r.removals.load(std::memory_order_relaxed)};
    return true;
}

}  // namespace

void registry_add(const AudioStream* stream) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.insert(stream);
}

void registry_remove(const AudioStream* stream) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.erase(stream);
    r.removals.fetch_add(1, std::memory_order_release);
}

int32_t stream_check(const AudioStream* stream) {
    if (!stream) return ZAU_ERR_INVALID_ARGUMENT;
    if (!is_live(stream) || stream->magic != kStreamMagic) return ZAU_ERR_INVALID_HANDLE;
    return 0;
}

int32_t stream_check_idle(const AudioStream* stream) {
    const int32_t result = stream_check(stream);
    if (result != 0) return result;
    return stream->state == kStateBusy ? ZAU_ERR_BUSY : 0;
}

}  // namespace zau
