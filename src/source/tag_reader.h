// The contents of one tag (ID3v2 of any version, APEv1/v2 or ID3v1), given its bytes alone,
// read with TagLib. Only in builds with TagLib (ZAU_HAVE_TAG_READER).
#pragma once

#include <cstdint>
#include <vector>

#include "source/tag_list.h"

namespace zau {

std::vector<TagEntry> parse_tag_bytes(const std::vector<uint8_t>& bytes);

}  // namespace zau
