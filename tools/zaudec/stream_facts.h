// What one MPEG audio stream of an input holds, found by walking its compressed frames (no
// decoding): the one source of --info (text and JSON) and of the durations --list-streams shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input_stream.h"
#include "source_tags.h"

namespace zaudec {

struct StreamFacts {
    std::string container;
    int32_t stream_id = 0;
    int32_t version = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int32_t layer = 0;    // 1, 2 or 3
    int32_t sampling_rate = 0;
    int32_t channels = 0;
    int32_t mode = 0;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int32_t lowest_bit_rate = 0;  // bit/s
    int32_t highest_bit_rate = 0;
    double average_bit_rate = 0;
    int64_t samples = 0;      // per channel, after gapless trimming
    double duration = 0;      // seconds
    bool gapless = false;     // the encoder's delay and padding were dropped
    int64_t frames = 0;       // audio frames (the info frames not counted)
    int32_t tracks = 1;       // elementary streams: info frames after audio and changes of format start tracks
    int32_t damaged = 0;      // damaged regions the walk over every frame met
    int64_t frames_lost = 0;  // the frames they held, estimated
    bool truncated = false;
    bool has_info_frame = false;
    ZauSourceInfoFrame info_frame{};  // kind ZAUSOURCE_INFO_NONE for none
    SourceTags tags;
};

// The stream (the first MPEG audio stream when none is given) of the input at path. Throws
// DecodeError.
StreamFacts stream_facts(const std::string& path, std::optional<int32_t> stream_id, bool gapless);

const char* version_name(int32_t version);
const char* layer_name(int32_t layer);
const char* mode_name(int32_t mode);

}  // namespace zaudec
