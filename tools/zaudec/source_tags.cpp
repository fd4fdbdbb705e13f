/*
 * Copies a source's tags into a summary and a list of entries, then derives from them a text
 * naming the tag forms and the strings for libsndfile.
 */
#include "source_tags.h"

#include <sndfile.h>

#include <cstring>

namespace zaudec {

SourceTags read_source_tags(ZauSource* source) {
    SourceTags tags;
    if (zausource_tags(source, &tags.summary) != 0) return SourceTags{};
    for (int32_t i = 0; i < tags.summary.count; ++i) {
        ZauSourceTag tag{};
        // An entry that cannot be read is left out, so entries may hold fewer than summary.count.
        if (zausource_tag(source, i, &tag) == 0) tags.entries.push_back(tag);
    }
    return tags;
}

std::string tag_forms_text(const ZauSourceTags& summary) {
    std::string text;
    auto add = [&](int32_t bit, const std::string& name) {
        if (summary.kinds & bit) text += (text.empty() ? "" : ", ") + name;
    };
    add(ZAUSOURCE_TAG_ID3V2, "ID3v2." + std::to_string(summary.id3v2_version));
    add(ZAUSOURCE_TAG_APEV2, "APEv2");
    add(ZAUSOURCE_TAG_APEV1, "APEv1");
    add(ZAUSOURCE_TAG_ID3V1, "ID3v1");
    add(ZAUSOURCE_TAG_CONTAINER, "container metadata");
    return text;
}

std::vector<std::pair<int, std::string>> output_strings(const SourceTags& tags) {
    static const struct {
        const char* key;
        int type;
    } kKeys[] = {
        {"TITLE", SF_STR_TITLE},    {"ARTIST", SF_STR_ARTIST},   {"ALBUM", SF_STR_ALBUM}, {"TRACKNUMBER", SF_STR_TRACKNUMBER},
        {"DATE", SF_STR_DATE},      {"COMMENT", SF_STR_COMMENT}, {"GENRE", SF_STR_GENRE}, {"COPYRIGHT", SF_STR_COPYRIGHT},
        {"LICENSE", SF_STR_LICENSE}};
    std::vector<std::pair<int, std::string>> strings;
    // The result follows this table's order, not the input's; keys outside the table are dropped.
    for (const auto& k : kKeys) {
        std::string value;
        for (const ZauSourceTag& tag : tags.entries) {
            // Keys must match exactly, case included. Two ARTIST entries "A" and "B" give "A; B".
            if (std::strcmp(tag.key, k.key) == 0) value += (value.empty() ? "" : "; ") + std::string(tag.value);
        }
        if (!value.empty()) strings.emplace_back(k.type, value);
    }
    return strings;
}

}  // namespace zaudec
