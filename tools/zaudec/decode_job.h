// Decoding one input to its output.
#pragma once

#include <string>

#include "options.h"
#include "output_plan.h"
#include "progress.h"

namespace zaudec {

// Throws DecodeError; the output is then removed, unless --keep-partial keeps it.
void decode_input(const std::string& path, const OutputTarget& target, const Options& options, Progress& progress);

}  // namespace zaudec
