// Decoding an elementary input through zausource's reader: every track, gapless, through damage
// (each damaged region a warning, with a summary at the end) unless --strict.
#pragma once

#include <string>

#include "options.h"
#include "pcm_writer.h"
#include "progress.h"
#include "reader_input.h"

namespace zaudec {

// Writes the reader's samples (from --start, for --duration) to writer. Throws DecodeError.
void decode_reader(const std::string& path, ReaderInput& input, const Options& options, PcmWriter& writer, Progress& progress);

}  // namespace zaudec
