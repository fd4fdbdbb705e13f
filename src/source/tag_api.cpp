// The tags of a source through the C interface.
#include <algorithm>
#include <cstring>
#include <new>

#include "source/source_object.h"

// The set is loaded once and then kept, so the pointer stays valid as long as the source. A failed
// load keeps nothing, and the next call tries again.
int32_t ZauSource::tags(const zau::TagSet** set) {
    if (!tags_) {
        auto loaded = std::make_unique<zau::TagSet>();
        if (tag_loader && !tag_loader(loaded.get())) return ZAU_ERR_FAILURE;
        tags_ = std::move(loaded);
    }
    *set = tags_.get();
    return 0;
}

namespace {

// The capacity must be at least 1, or capacity - 1 wraps round; a longer string is cut to leave
// room for the zero byte.
void copy_string(const std::string& from, char* to, size_t capacity) {
    const size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

extern "C" {

// The record is cleared before loading, so a failure leaves zeros instead of an earlier source's
// values.
int32_t zausource_tags(ZauSource* source, ZauSourceTags* tags) {
    if (!source || !tags) return ZAU_ERR_INVALID_ARGUMENT;
    *tags = ZauSourceTags{};
    try {
        const zau::TagSet* set = nullptr;
        const int32_t r = source->tags(&set);
        if (r != 0) return r;
        tags->count = static_cast<int32_t>(set->entries().size());
        tags->kinds = set->kinds;
        tags->id3v2_version = set->id3v2_version;
        tags->readable = set->readable ? 1 : 0;
        return 0;
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
}

int32_t zausource_tag(ZauSource* source, int32_t index, ZauSourceTag* tag) {
    if (!source || !tag) return ZAU_ERR_INVALID_ARGUMENT;
    try {
        const zau::TagSet* set = nullptr;
        const int32_t r = source->tags(&set);
        if (r != 0) return r;
        // With 3 entries, 0 to 2 pass. An index out of range leaves the caller's record untouched,
        // as it is not cleared first here.
        if (index < 0 || static_cast<size_t>(index) >= set->entries().size()) return ZAU_ERR_INVALID_ARGUMENT;
        const zau::TagEntry& entry = set->entries()[static_cast<size_t>(index)];
        copy_string(entry.key, tag->key, sizeof tag->key);
        copy_string(entry.value, tag->value, sizeof tag->value);
        return 0;
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
}

}  // extern "C"
