/*
 * Turns libavformat metadata into tag entries. The loader keeps just the format pointer and does
 * its work when called: it picks one dictionary, puts its keys in upper case and merges the
 * entries into the caller's set. The set is marked readable even when nothing was found, while its
 * kind is set only if it holds entries.
 */
#include "source/container/container_tags.h"

#include <cctype>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace zau {

namespace {

// libavformat's generic keys that differ from the property names.
std::string property_name(const char* key) {
    if (std::strcmp(key, "track") == 0) return "TRACKNUMBER";
    std::string name = key;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

const AVDictionary* metadata_of(const AVFormatContext* format) {
    if (av_dict_count(format->metadata) > 0) return format->metadata;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return stream->metadata;
    }
    return nullptr;
}

}  // namespace

std::function<bool(TagSet*)> container_tag_loader(const AVFormatContext* format) {
    return [format](TagSet* set) {
        std::vector<TagEntry> entries;
        const AVDictionary* metadata = metadata_of(format);
        const AVDictionaryEntry* entry = nullptr;
        // Passing the previous entry back in moves on to the next; a null dictionary (no metadata
        // and no audio stream) ends the loop at once.
        while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
            entries.push_back(TagEntry{property_name(entry->key), entry->value});
        }
        set->merge(entries);
        set->readable = true;
        if (!set->entries().empty()) set->kinds = ZAUSOURCE_TAG_CONTAINER;
        return true;
    };
}

}  // namespace zau
