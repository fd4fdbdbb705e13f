/*
 * Opens a source, sets up the library's audio stream over it and settles on one audio stream
 * before the constructor returns. Frames are then pulled through next, which takes the library's
 * retrieval function as an argument and turns its result codes into a frame, a null at the end, or
 * an exception. The object owns both handles and releases the stream before the source it reads
 * from.
 */
#include "input_stream.h"

#include <cstdio>

namespace zaudec {

namespace {

// The codecs of the audio streams, for the message about a container without MPEG audio.
std::string codec_list(const std::vector<ZauSourceStreamInfo>& streams) {
    std::string list;
    for (const ZauSourceStreamInfo& s : streams) list += (list.empty() ? "" : ", ") + std::string(s.codec);
    return list;
}

std::string id_list(const std::vector<ZauSourceStreamInfo>& streams) {
    std::string list;
    for (const ZauSourceStreamInfo& s : streams) {
        if (s.type == ZAU_STREAM_TYPE_AUDIO) list += (list.empty() ? "" : ", ") + hex_id(s.stream_id);
    }
    return list;
}

}  // namespace

std::string hex_id(int32_t id) {
    char text[16];
    // %X takes an unsigned value, hence the cast: 448 gives 0x1C0.
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
    return text;
}

int32_t frame_samples(const AudioStreamInfo2& info) {
    if (info.layer == 3) return 384;                       // Layer I
    if (info.layer == 1 && info.version != 0) return 576;  // Layer III of MPEG-2 and 2.5
    return 1152;
}

InputStream::InputStream(const std::string& path, std::optional<int32_t> stream_id) {
    ZauSourceError error{};
    source_ = zausource_open(path.c_str(), &error);
    if (!source_) throw DecodeError(error.message);
    const int32_t created = zauCreateAudioStream(&stream_, zausource_audio(source_));
    if (created != 0) {
        // The list must be taken while the source is still open, as the message about unsupported
        // audio names its codecs.
        const std::vector<ZauSourceStreamInfo> streams = all_streams();
        zausource_close(source_);
        source_ = nullptr;
        if (created == ZAU_ERR_NO_DATA_YET) throw DecodeError("no audio stream");
        if (created == ZAU_ERR_UNSUPPORTED_STREAM)
            throw DecodeError("no MPEG audio stream (the audio is " + codec_list(streams) + ")");
        throw DecodeError("cannot set up the decoder (code " + std::to_string(created) + ")");
    }
    // The destructor does not run for a constructor that throws, so a failed selection has to
    // release both handles here.
    try {
        int32_t active = 0;
        // Without an active stream to start from, the first audio id is tried, and select still
        // checks that the source lists it.
        if (zauGetActiveAudioLayer(stream_, &active) != 0) active = ZAU_STREAM_ID_FIRST_AUDIO;
        select(stream_id ? *stream_id : active);
    } catch (...) {
        zauDestroyAudioStream(stream_);
        zausource_close(source_);
        throw;
    }
}

InputStream::~InputStream() {
    zauDestroyAudioStream(stream_);
    zausource_close(source_);
}

std::vector<ZauSourceStreamInfo> InputStream::all_streams() const {
    std::vector<ZauSourceStreamInfo> streams(static_cast<size_t>(zausource_stream_count(source_)));
    for (size_t i = 0; i < streams.size(); ++i) zausource_stream_info(source_, static_cast<int32_t>(i), &streams[i]);
    return streams;
}

void InputStream::select(int32_t id) {
    const std::vector<ZauSourceStreamInfo> streams = all_streams();
    // Points into the local list, which ends with this call; description_ therefore takes a copy.
    const ZauSourceStreamInfo* found = nullptr;
    for (const ZauSourceStreamInfo& s : streams) {
        if (s.stream_id == id && s.type == ZAU_STREAM_TYPE_AUDIO) found = &s;
    }
    if (!found) throw DecodeError("no MPEG audio stream " + hex_id(id) + " (there are: " + id_list(streams) + ")");
    // The selection answers -1 when only the time query after it failed; the source's own
    // answer tells whether the stream is selected.
    int32_t active = 0;
    if (zauSetActiveAudioLayer(stream_, id) != 0 && (zauGetActiveAudioLayer(stream_, &active) != 0 || active != id)) {
        throw DecodeError("cannot select stream " + hex_id(id));
    }
    stream_id_ = id;
    description_ = *found;
}

AudioFrame* InputStream::next(Retrieve retrieve) {
    AudioFrame* frame = nullptr;
    const int32_t r = retrieve(stream_, &frame);
    if (r == 0) return frame;
    // The source is asked before the code is interpreted, so that a read error which the decoder
    // sees as the end of the data is thrown and not taken for a normal end.
    check_source();
    if (r == ZAU_ERR_END_OF_DATA) return nullptr;
    if (r == ZAU_ERR_UNSUPPORTED_STREAM) {
        AudioStreamInfo2 info{};
        zauGetAudioStreamInfo2(stream_, &info);
        throw RefusedFrame(info.version == 2 ? "unsupported stream: MPEG-2.5" : "unsupported stream");
    }
    throw DecodeError("decoding failed (code " + std::to_string(r) + ")");
}

void InputStream::check_source() const {
    ZauSourceError error{};
    if (zausource_last_error(source_, &error) != ZAUSOURCE_OK) throw DecodeError(error.message);
}

}  // namespace zaudec
