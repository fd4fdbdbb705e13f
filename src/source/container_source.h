// The container source: the MPEG audio streams of anything libavformat opens. It is served by
// the container module, loaded on the first call from a fixed place: relative to the binary
// that holds zausource (the installation's layout, so that a moved installation still finds
// it), else the configured installation directory. Built only with container support.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/source_object.h"

namespace zau {

// The source over the container at path, or null with a ZAUSOURCE_* code and the reason
// (ZAUSOURCE_ERR_NO_CONTAINERS when the module cannot be loaded).
// With require_audio, a container without any audio stream is refused as ZAUSOURCE_ERR_NO_AUDIO,
// and so is data that libavformat recognises only by a weak guess.
std::unique_ptr<ZauSource> open_container_source(const char* path, bool require_audio, int32_t* code, std::string* message);

// libavformat's log on or off for the containers opened afterwards.
void set_container_log(bool enabled);

}  // namespace zau
