// --info --json: one JSON object per input, in a JSON array.
#pragma once

#include <string>

#include "stream_facts.h"

namespace zaudec {

// The object of an input, indented as an element of the array.
std::string info_json(const std::string& path, const StreamFacts& facts);
// The object of an input that could not be read: its path and the cause.
std::string error_json(const std::string& path, const std::string& message);

}  // namespace zaudec
