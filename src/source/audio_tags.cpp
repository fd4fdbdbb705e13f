/*
 * Narrows a byte run down to its audio by taking tags off both ends. Leading ID3v2 tags go first,
 * one after another, then trailing_tag is asked for a tag at the current end until it finds none.
 * A tag is accepted only when it fits in the range still left, so the range shrinks with each one
 * and both loops end. A failed read looks like a missing tag at first and is told apart at the end
 * through cursor.failed().
 */
#include "source/audio_tags.h"

#include <cstring>

namespace zau {

namespace {

constexpr int32_t kId3v2HeaderBytes = 10;
constexpr int32_t kId3v1Bytes = 128;
constexpr int32_t kApeFooterBytes = 32;
// Tags beyond these are skipped as the others but not listed: a file made of nothing but tags
// costs no memory for them.
constexpr size_t kMaxListedTags = 16;

uint32_t little_endian32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

int64_t id3v2_tag_bytes(const uint8_t* p, const char* identifier) {
    if (std::memcmp(p, identifier, 3) != 0 || p[3] == 0xFF || p[4] == 0xFF) return 0;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (p[i] & 0x80) return 0;
        // Each size byte holds 7 bits, its top bit being clear: 00 00 02 01 gives 2 * 128 + 1 =
        // 257.
        size = (size << 7) | p[i];
    }
    const bool has_footer = (p[5] & 0x10) != 0;
    return kId3v2HeaderBytes + size + (has_footer ? kId3v2HeaderBytes : 0);
}

int64_t ape_tag_bytes(const uint8_t* p) {
    if (std::memcmp(p, "APETAGEX", 8) != 0) return 0;
    const uint32_t version = little_endian32(p + 8);
    if (version != 1000 && version != 2000) return 0;
    const int64_t size = little_endian32(p + 12);  // items and footer
    const bool has_header = (little_endian32(p + 20) & 0x80000000u) != 0;
    // The stated size includes the 32-byte footer but not the header, so a smaller value cannot
    // belong to a tag.
    if (size < kApeFooterBytes) return 0;
    return size + (has_header ? kApeFooterBytes : 0);
}

namespace {

// The one tag that ends where the audio range ends; false when there is none.
bool trailing_tag(BlockCursor& cursor, const AudioRange& range, TagRange* tag) {
    const int64_t length = range.end - range.begin;
    tag->end = range.end;
    if (length >= kId3v1Bytes) {
        const uint8_t* p = cursor.at(range.end - kId3v1Bytes, 3);
        if (p && std::memcmp(p, "TAG", 3) == 0) {
            tag->kind = TagKind::Id3v1;
            tag->begin = range.end - kId3v1Bytes;
            return true;
        }
    }
    if (length >= kApeFooterBytes) {
        // p points into the cursor's block, so it must be used up before the next at() call, which
        // may refill that block.
        const uint8_t* p = cursor.at(range.end - kApeFooterBytes, kApeFooterBytes);
        const int64_t bytes = p ? ape_tag_bytes(p) : 0;
        if (bytes > 0 && bytes <= length) {
            tag->kind = little_endian32(p + 8) == 1000 ? TagKind::Apev1 : TagKind::Apev2;
            tag->begin = range.end - bytes;
            return true;
        }
    }
    if (length >= kId3v2HeaderBytes) {
        const uint8_t* p = cursor.at(range.end - kId3v2HeaderBytes, kId3v2HeaderBytes);
        // An appended tag is recognised by its footer, laid out like the header but with the
        // identifier reversed.
        const int64_t bytes = p ? id3v2_tag_bytes(p, "3DI") : 0;
        if (bytes > 0 && bytes <= length) {
            tag->kind = TagKind::Id3v2;
            tag->begin = range.end - bytes;
            tag->version = p[3];
            return true;
        }
    }
    return false;
}

}  // namespace

bool find_tag_ranges(BlockCursor& cursor, std::vector<TagRange>* tags, AudioRange* audio) {
    tags->clear();
    AudioRange r{0, cursor.size()};
    while (r.end - r.begin >= kId3v2HeaderBytes) {
        const uint8_t* p = cursor.at(r.begin, kId3v2HeaderBytes);
        const int64_t bytes = p ? id3v2_tag_bytes(p, "ID3") : 0;
        if (bytes == 0 || bytes > r.end - r.begin) break;
        if (tags->size() < kMaxListedTags) tags->push_back(TagRange{TagKind::Id3v2, r.begin, r.begin + bytes, p[3]});
        r.begin += bytes;
    }
    TagRange tag;
    while (trailing_tag(cursor, r, &tag)) {
        if (tags->size() < kMaxListedTags) tags->push_back(tag);
        r.end = tag.begin;
        // trailing_tag sets the version for ID3v2 only; without this reset, an ID3v1 or APE tag
        // found next would inherit it.
        tag = TagRange{};
    }
    // On failure audio keeps its old value, while tags may already hold some entries.
    if (cursor.failed()) return false;
    *audio = r;
    return true;
}

bool find_audio_range(BlockCursor& cursor, AudioRange* range) {
    std::vector<TagRange> tags;
    return find_tag_ranges(cursor, &tags, range);
}

}  // namespace zau
