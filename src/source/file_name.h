// File names as zausource takes them, in UTF-8. On Windows they go through the wide-character
// API, since the narrow one reads names in the ANSI code page, which cannot spell most of them.
#pragma once

#include <cstdio>
#include <filesystem>

namespace zau {

// The name as a path; false when it is not valid UTF-8 (on Windows: elsewhere a name is bytes).
bool path_from_utf8(const char* name, std::filesystem::path* path);

// The file opened for binary reading; null with errno set on failure.
std::FILE* open_for_reading(const char* name);

}  // namespace zau
