// A container's metadata as tags: libavformat's entries of the container (or, when it has none,
// of its first audio stream), under the names the other sources use.
#pragma once

#include <functional>

#include "source/tag_list.h"

struct AVFormatContext;

namespace zau {

// Reads the metadata of format (which must outlive the loader) when called.
std::function<bool(TagSet*)> container_tag_loader(const AVFormatContext* format);

}  // namespace zau
