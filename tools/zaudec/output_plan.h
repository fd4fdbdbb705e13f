// Where each input's output goes: the -o name, or the input's name with the extension of the
// output type, beside the input or in the -d directory.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace zaudec {

struct OutputTarget {
    std::string path;  // empty for standard output
    bool to_stdout = false;
};

// One target per input, in input order; makes the -d directory (and its parents) when it is
// missing. Throws UsageError when two inputs would write the same file, when an output would
// replace its input, or when the -d directory cannot be made.
std::vector<OutputTarget> plan_outputs(const Options& options);

}  // namespace zaudec
