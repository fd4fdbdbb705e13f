/*
 * Opens a source over a block of memory: the bytes are copied once into a shared vector, wrapped
 * in a run, cut to the audio if asked, and given to a ByteSource.
 */
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "source/audio_tags.h"
#include "source/byte_source.h"
#include "source/tag_list.h"

namespace zau {
namespace {

ZauSource* open_memory(const void* data, size_t size, int32_t chunk_size) {
    // The flag shares chunk_size with the size itself. A negative value such as -1 has the flag's
    // bit set too, so it is not tested and goes on unchanged.
    const bool strip_tags = chunk_size >= 0 && (chunk_size & ZAUSOURCE_MEMORY_STRIP_TAGS) != 0;
    if (chunk_size >= 0) chunk_size &= ~ZAUSOURCE_MEMORY_STRIP_TAGS;
    const auto* begin = static_cast<const uint8_t*>(data);
    MemoryRun::SharedBytes bytes = std::make_shared<const std::vector<uint8_t>>(begin, begin + size);
    std::unique_ptr<ByteRun> run = std::make_unique<MemoryRun>(bytes);
    if (strip_tags) {
        BlockCursor cursor(*run);
        AudioRange audio;
        find_audio_range(cursor, &audio);  // memory cannot fail to read
        run = std::make_unique<SubRun>(std::move(run), audio.begin, audio.end);
    }
    auto source = std::make_unique<ByteSource>(std::move(run), chunk_size, ByteSource::Kind::Memory);
    // Tags are read from the whole block, as the source's run may hold only the audio. Capturing
    // bytes keeps the copy alive for the loader.
    source->tag_loader = [bytes](TagSet* set) {
        MemoryRun all(bytes);
        return read_tags(all, set);
    };
    return source.release();
}

}  // namespace
}  // namespace zau

extern "C" {

ZauSource* zausource_memory_open(const void* data, size_t size, int32_t chunk_size) {
    if (!data && size > 0) return nullptr;
    try {
        return zau::open_memory(data, size, chunk_size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // extern "C"
