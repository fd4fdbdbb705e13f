// The name of the temporary file an output is written to before it is renamed to its own name:
// hidden, beside the output, with a mkstemp pattern, and within the folder's file-name limit
// (the output's name is shortened inside it where it would not fit).
#pragma once

#include <string>

namespace zaudec {

// The mkstemp pattern for the output at path.
std::string temporary_pattern(const std::string& path);

}  // namespace zaudec
