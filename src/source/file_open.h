// Opening a file for the sources and the reader: the audio between its tags, and whether it is
// a container.
#pragma once

#include <cstdint>
#include <memory>

#include "source/byte_run.h"
#include "zausource.h"

namespace zau {

// The bytes of the file between its tags, and where they begin. Null on failure, with the
// reason in *error.
std::unique_ptr<ByteRun> open_audio_run(const char* path, ZauSourceError* error, int64_t* file_size, int64_t* begin);

// Whether libavformat recognises the file as a container other than elementary MPEG audio
// (never in builds without the container source).
bool opens_as_other_container(const char* path);

}  // namespace zau
