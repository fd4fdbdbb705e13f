// The container source: the MPEG audio streams of anything libavformat opens. It lives in the
// container module, which zausource loads when an input needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/source_object.h"

namespace zau {

// The source over the container at path, or null with a ZAUSOURCE_* code and the reason.
// With require_audio, a container without any audio stream is refused as ZAUSOURCE_ERR_NO_AUDIO,
// and so is data that libavformat recognises only by a weak guess.
std::unique_ptr<ZauSource> open_av_container(const char* path, bool require_audio, int32_t* code, std::string* message);

}  // namespace zau
