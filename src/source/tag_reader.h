// The contents of one tag (ID3v2 of any version, APEv1/v2 or ID3v1), given its bytes alone,
// read with TagLib. Only in builds with TagLib (ZAU_HAVE_TAG_READER): the reader lives in the
// tag module, which zausource loads on the first tag it reads.
#pragma once

#include <cstdint>
#include <vector>

#include "source/tag_list.h"

namespace zau {

// In the tag module.
std::vector<TagEntry> parse_tag_bytes(const std::vector<uint8_t>& bytes);

// The tag module's reader, or null when the module is missing.
using TagParser = std::vector<TagEntry> (*)(const std::vector<uint8_t>& bytes);
TagParser tag_parser();

}  // namespace zau
