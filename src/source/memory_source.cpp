#include <cstring>
#include <new>
#include <vector>

#include "source/byte_source.h"

namespace zau {
namespace {

class MemoryRun final : public ByteRun {
public:
    MemoryRun(const void* data, size_t size)
        : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool read_at(int64_t offset, uint8_t* dest, int32_t count) override {
        std::memcpy(dest, bytes_.data() + offset, static_cast<size_t>(count));
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace
}  // namespace zau

extern "C" {

ZauSource* zausource_memory_open(const void* data, size_t size, int32_t chunk_size) {
    if (!data && size > 0) return nullptr;
    try {
        return new zau::ByteSource(std::make_unique<zau::MemoryRun>(data, size), chunk_size, zau::ByteSource::Kind::Memory);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // extern "C"
