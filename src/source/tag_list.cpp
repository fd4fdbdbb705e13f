#include "source/tag_list.h"

#include <algorithm>
#include <iterator>

#include "source/audio_tags.h"
#include "source/file_run.h"
#ifdef ZAU_HAVE_TAG_READER
#include "source/tag_reader.h"
#endif

namespace zau {

namespace {

bool plain_key(const std::string& key) {
    if (key.empty() || key.size() >= ZAUSOURCE_TAG_KEY_BYTES) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7D && c != '='; });
}

// The value up to its first zero byte, cut to fit the C record without splitting a character.
std::string bounded_value(const std::string& value) {
    std::string v = value.substr(0, value.find('\0'));
    if (v.size() < ZAUSOURCE_TAG_VALUE_BYTES) return v;
    size_t end = ZAUSOURCE_TAG_VALUE_BYTES - 1;
    while (end > 0 && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80) --end;
    v.resize(end);
    return v;
}

int32_t kind_bit(TagKind kind) {
    switch (kind) {
        case TagKind::Id3v1: return ZAUSOURCE_TAG_ID3V1;
        case TagKind::Apev1: return ZAUSOURCE_TAG_APEV1;
        case TagKind::Apev2: return ZAUSOURCE_TAG_APEV2;
        default: return ZAUSOURCE_TAG_ID3V2;
    }
}

// ID3v2 before APE before ID3v1.
int32_t precedence(TagKind kind) {
    switch (kind) {
        case TagKind::Id3v2: return 0;
        case TagKind::Id3v1: return 2;
        default: return 1;
    }
}

// The fields that players show and the outputs keep, taken before the others so that the
// bound on the entries never drops them.
bool main_field(const std::string& key) {
    static const char* const kMain[] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "COMMENT", "GENRE"};
    return std::any_of(std::begin(kMain), std::end(kMain), [&](const char* k) { return key == k; });
}

}  // namespace

void TagSet::merge(const std::vector<TagEntry>& tag) {
    std::vector<TagEntry> ordered = tag;
    std::stable_partition(ordered.begin(), ordered.end(), [](const TagEntry& e) { return main_field(e.key); });
    const size_t earlier = entries_.size();
    for (const TagEntry& entry : ordered) {
        if (entries_.size() >= ZAUSOURCE_MAX_TAG_ENTRIES) return;
        if (!plain_key(entry.key)) continue;
        const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(earlier);
        if (std::any_of(entries_.begin(), end, [&](const TagEntry& e) { return e.key == entry.key; })) continue;
        entries_.push_back(TagEntry{entry.key, bounded_value(entry.value)});
    }
}

bool read_tags(ByteRun& run, TagSet* set) {
    BlockCursor cursor(run);
    std::vector<TagRange> tags;
    AudioRange audio;
    if (!find_tag_ranges(cursor, &tags, &audio)) return false;
    std::stable_sort(tags.begin(), tags.end(),
                     [](const TagRange& a, const TagRange& b) { return precedence(a.kind) < precedence(b.kind); });
    for (const TagRange& tag : tags) {
        set->kinds |= kind_bit(tag.kind);
        if (tag.kind == TagKind::Id3v2 && set->id3v2_version == 0) set->id3v2_version = tag.version;
    }
#ifdef ZAU_HAVE_TAG_READER
    // A tag larger than this (cover art can be large, but not this large) is found, not read.
    constexpr int64_t kMaxTagBytes = 64 << 20;
    if (tags.empty()) {
        set->readable = true;
        return true;
    }
    // The tag module is loaded only for data that has tags.
    const TagParser parse = tag_parser();
    set->readable = parse != nullptr;
    if (!parse) return true;
    std::vector<uint8_t> bytes;
    for (const TagRange& tag : tags) {
        const int64_t size = tag.end - tag.begin;
        if (size > kMaxTagBytes) continue;
        bytes.resize(static_cast<size_t>(size));
        for (int64_t done = 0; done < size;) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 20));
            if (!run.read_at(tag.begin + done, bytes.data() + done, n)) return false;
            done += n;
        }
        set->merge(parse(bytes));
    }
#endif
    return true;
}

bool read_file_tags(const std::string& path, TagSet* set) {
    int32_t code = ZAUSOURCE_OK;
    std::string message;
    std::unique_ptr<FileRun> file = FileRun::open(path.c_str(), &code, &message);
    return file && read_tags(*file, set);
}

}  // namespace zau
