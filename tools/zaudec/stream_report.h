// --info and --list-streams: what an input holds, on standard output.
#pragma once

#include <string>

#include "options.h"

namespace zaudec {

// The report of one input. Throws DecodeError.
std::string info_report(const std::string& path, const Options& options);
// The --info report as a JSON object.
std::string info_report_json(const std::string& path, const Options& options);
std::string stream_list_report(const std::string& path, const Options& options);

}  // namespace zaudec
