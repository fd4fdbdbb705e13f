#include <cstring>
#include <new>

#include "source/byte_source.h"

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
