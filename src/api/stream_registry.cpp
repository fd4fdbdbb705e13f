#include "api/stream_registry.h"

#include <mutex>
#include <unordered_set>

#include "api/audio_stream.h"

namespace zau {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_set<const AudioStream*> live;
};

// Built on first use and never destroyed, so that checks made while the process exits stay valid.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

bool is_live(const AudioStream* stream) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.live.count(stream) != 0;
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
