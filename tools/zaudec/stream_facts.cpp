/*
 * Walks the compressed frames of one stream to the end, gathering a frame count, a byte total and
 * bit-rate bounds, then asks the same open source for its container, info frame, truncation and
 * tags. For elementary streams a second walk, which starts from the path, replaces the frame count
 * with its own. The name functions turn the resulting numbers into text, forcing any value into
 * the range of their tables.
 */
#include "stream_facts.h"

#include <algorithm>

#include "input_stream.h"
#include "reader_input.h"

namespace zaudec {

StreamFacts stream_facts(const std::string& path, std::optional<int32_t> stream_id, bool gapless) {
    InputStream input(path, stream_id);
    AudioStreamInfo2 first{};
    int64_t frames = 0, bytes = 0;
    int32_t low = 0, high = 0;
    while (AudioFrame* frame = input.next(zauGetNextAudioFrameBin)) {
        // The format is read once, after the first frame has arrived; the figures below rest on
        // it.
        if (frames++ == 0) zauGetAudioStreamInfo2(input.stream(), &first);
        bytes += frame->sample_count;
        // Zero means no rate seen yet; without that case the minimum would stay at 0.
        low = low == 0 ? frame->bitrate : std::min(low, frame->bitrate);
        high = std::max(high, frame->bitrate);
    }
    if (frames == 0) throw DecodeError("no MPEG audio frame found");

    StreamFacts facts;
    facts.container = zausource_format_name(input.source());
    facts.stream_id = input.stream_id();
    facts.version = std::min(first.version, 2);
    // The raw field counts down: 3 becomes 1, 2 stays 2 and 1 becomes 3, while 0 stays 0, which
    // layer_name shows as "?".
    facts.layer = (first.layer & 3) == 0 ? 0 : 4 - (first.layer & 3);
    facts.sampling_rate = first.sampling_rate;
    facts.channels = first.channels;
    facts.mode = first.mode & 3;
    facts.lowest_bit_rate = low;
    facts.highest_bit_rate = high;

    ZauSourceEncoderInfo encoder{};
    facts.has_info_frame = zausource_encoder_info(input.source(), &encoder) == 0 && encoder.info_frame;
    const int32_t spf = frame_samples(first);
    facts.samples = frames * spf;
    facts.gapless = facts.has_info_frame && gapless;
    facts.frames = frames - (facts.has_info_frame ? 1 : 0);
    // Elementary streams: the walk over every frame counts each track's audio frames, and the
    // samples decoding gives (every track gapless).
    if (const std::optional<ZauReaderScan> walked = elementary_scan(path, stream_id)) {
        facts.frames = walked->frames;
        if (facts.gapless) facts.samples = walked->samples;
        facts.tracks = walked->tracks;
        facts.damaged = walked->damaged;
        facts.frames_lost = walked->frames_lost;
    }
    facts.duration = static_cast<double>(facts.samples) / first.sampling_rate;
    // Uses the walk's own count, not facts.frames, so bytes and time cover the same frames: 384
    // bytes per frame of 1152 samples at 48000 Hz is 3072 bits in 0.024 s, or 128000 bit/s.
    facts.average_bit_rate = static_cast<double>(bytes) * 8.0 / (static_cast<double>(frames) * spf / first.sampling_rate);
    ZauSourceFrameScan scan{};
    facts.truncated = zausource_scan_frames(input.source(), &scan) == 0 && scan.truncated;
    if (zausource_info_frame(input.source(), &facts.info_frame) != 0) facts.info_frame = ZauSourceInfoFrame{};
    facts.tags = read_source_tags(input.source());
    return facts;
}

const char* version_name(int32_t version) {
    static const char* const kVersions[3] = {"MPEG-1", "MPEG-2", "MPEG-2.5"};
    return kVersions[std::clamp(version, 0, 2)];
}

const char* layer_name(int32_t layer) {
    static const char* const kLayers[4] = {"?", "I", "II", "III"};
    return kLayers[std::clamp(layer, 0, 3)];
}

const char* mode_name(int32_t mode) {
    static const char* const kModes[4] = {"stereo", "joint stereo", "dual channel", "single channel"};
    return kModes[mode & 3];
}

}  // namespace zaudec
