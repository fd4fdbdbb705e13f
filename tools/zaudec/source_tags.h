// The tags of an input, as zausource reads them: shown by --info and written into the outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zausource.h"

namespace zaudec {

struct SourceTags {
    ZauSourceTags summary{};
    std::vector<ZauSourceTag> entries;
};

// The tags of the source; none when they cannot be read.
SourceTags read_source_tags(ZauSource* source);

// The forms of tag found, e.g. "ID3v2.3, APEv2, ID3v1"; empty for none.
std::string tag_forms_text(const ZauSourceTags& summary);

// The libsndfile strings (SF_STR_*) that the tags give: title, artist, album, track number,
// date, comment, genre, copyright and licence; the values of a key given more than once are
// joined with "; ".
std::vector<std::pair<int, std::string>> output_strings(const SourceTags& tags);

}  // namespace zaudec
