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

// For data that does not start with frames: true, with the reason in *error, when it is not to
// be read as an elementary stream: libavformat recognises a container other than elementary MPEG
// audio (ZAUSOURCE_ERR_CONTAINER_INPUT), or the container module is missing, so that a container
// cannot be told from damaged audio (ZAUSOURCE_ERR_NO_CONTAINERS). Never in builds without the
// container source.
bool refused_as_container(const char* path, ZauSourceError* error);

}  // namespace zau
