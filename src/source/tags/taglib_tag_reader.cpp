#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tpropertymap.h>

#include <cstring>

#include "source/tag_reader.h"

namespace zau {

namespace {

constexpr uint8_t kUnsynchronised = 0x80;
constexpr uint8_t kExtendedHeader = 0x40;

// TagLib takes the size field of an ID3v2.3 extended header as the header's whole size, while
// in version 2.3 it leaves out its own 4 bytes, so that the frames after it are missed. Such a
// tag is given to TagLib without its extended header (which holds only a CRC and the padding
// size): the body resynchronised first when the whole tag is unsynchronised, as the extended
// header then is too.
TagLib::ByteVector tag_for_taglib(const std::vector<uint8_t>& bytes) {
    const TagLib::ByteVector plain(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "ID3", 3) != 0 || bytes[3] != 3 || !(bytes[5] & kExtendedHeader)) {
        return plain;
    }
    std::vector<uint8_t> body;
    body.reserve(bytes.size() - 10);
    const bool unsynchronised = (bytes[5] & kUnsynchronised) != 0;
    for (size_t i = 10; i < bytes.size(); ++i) {
        if (!(unsynchronised && i > 10 && bytes[i - 1] == 0xFF && bytes[i] == 0)) body.push_back(bytes[i]);
    }
    if (body.size() < 4) return plain;
    const uint64_t extended = 4 + ((uint64_t{body[0]} << 24) | (uint64_t{body[1]} << 16) | (uint64_t{body[2]} << 8) | body[3]);
    if (extended > body.size()) return plain;
    const size_t frames = body.size() - static_cast<size_t>(extended);
    if (frames >= (size_t{1} << 28)) return plain;
    TagLib::ByteVector tag(reinterpret_cast<const char*>(bytes.data()), 5);
    tag.append(static_cast<char>(bytes[5] & ~(kUnsynchronised | kExtendedHeader)));
    for (int shift = 21; shift >= 0; shift -= 7) tag.append(static_cast<char>((frames >> shift) & 0x7F));
    tag.append(TagLib::ByteVector(reinterpret_cast<const char*>(body.data()) + extended, static_cast<unsigned int>(frames)));
    return tag;
}

}  // namespace

std::vector<TagEntry> parse_tag_bytes(const std::vector<uint8_t>& bytes) {
    std::vector<TagEntry> entries;
    TagLib::ByteVectorStream stream(tag_for_taglib(bytes));
    // The bytes hold the tag alone, where an MPEG file would have it: TagLib finds it as such.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return entries;
    TagLib::PropertyMap properties;
    if (file.hasID3v2Tag()) {
        properties = file.ID3v2Tag()->properties();
    } else if (file.hasAPETag()) {
        properties = file.APETag()->properties();
    } else if (file.hasID3v1Tag()) {
        properties = file.ID3v1Tag()->properties();
    }
    for (const auto& [key, values] : properties) {
        for (const TagLib::String& value : values) entries.push_back(TagEntry{key.to8Bit(true), value.to8Bit(true)});
    }
    return entries;
}

}  // namespace zau
