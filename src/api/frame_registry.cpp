/*
 * Maps the address of each live frame record to its sample buffer in one process-wide table, with
 * a single mutex around each access. The functions use the address as a key and never dereference
 * it, so a stale or foreign pointer is simply not found.
 */
#include "api/frame_registry.h"

#include <mutex>
#include <unordered_map>

namespace zau {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<const AudioFrame*, int16_t*> live;
};

// Built on first use and never destroyed, so that calls made while the process exits stay valid.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

void frame_registry_add(const AudioFrame* frame, int16_t* buffer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live[frame] = buffer;
}

// Lookup and removal happen under one lock, so when two threads take the same record, one gets the
// buffer and the other gets null.
int16_t* frame_registry_take(const AudioFrame* frame) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.live.find(frame);
    if (found == r.live.end()) return nullptr;
    int16_t* buffer = found->second;
    r.live.erase(found);
    return buffer;
}

int16_t* frame_registry_buffer(const AudioFrame* frame) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.live.find(frame);
    return found == r.live.end() ? nullptr : found->second;
}

}  // namespace zau
