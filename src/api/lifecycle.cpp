// Creating a stream over a source, its connection, stream selection and destruction.
#include <cstdlib>
#include <cstring>

#include "api/aligned_block.h"
#include "api/api_call.h"
#include "api/source_queries.h"
#include "decoder/decoder_setup.h"
#include "decoder/frame_decoder.h"
#include "decoder/raw_frame.h"
#include "input/input_window.h"

namespace zau {

namespace {

constexpr int32_t kEntryCapacity = 32;

bool accepted_stream_id(int32_t id) {
    return (id >= ZAU_STREAM_ID_FIRST_AUDIO && id <= ZAU_STREAM_ID_LAST_AUDIO) || id == ZAU_STREAM_ID_PRIVATE_1;
}

bool stream_list_ok(int32_t r) { return r == 0 || r == ZAU_STREAM_LIST_ALTERNATE_OK; }

int32_t source_connect(AudioStream* stream, int32_t operation) {
    AudioSource* source = stream->window->source;
    if (!source->connect) return ZAU_ERR_NOT_OFFERED;
    return source->connect(source, &stream->window->source_handle, operation);
}

void release_stream(AudioStream* stream) {
    decoder_release(stream);
    aligned_block_free(stream);
}

// The first entry of type 2 among those filled (never more than the capacity), else 0x1C0.
int32_t chosen_stream_id(const StreamList& list) {
    int32_t count = list.filled < list.capacity ? list.filled : list.capacity;
    for (int32_t i = 0; i < count; ++i) {
        if (list.entries[i].type == ZAU_STREAM_TYPE_AUDIO) return list.entries[i].stream_id;
    }
    return ZAU_STREAM_ID_FIRST_AUDIO;
}

// Steps 3.1 to 3.8 of creation: the stream, its decoder, the connection and the stream id.
int32_t build_stream(AudioSource* source, AudioStream** built) {
    auto* stream = static_cast<AudioStream*>(aligned_block_alloc(sizeof(AudioStream), 32));
    if (!stream) return ZAU_ERR_END_OF_DATA;
    if (decoder_init(stream) != 0) {
        aligned_block_free(stream);
        return ZAU_ERR_END_OF_DATA;
    }
    build_tables();
    stream->window->source = source;
    const int32_t connected = source_connect(stream, ZAU_CONNECT);
    if (connected != 0) {
        release_stream(stream);
        return connected;
    }
    stream->connected = 1;

    StreamList list{};
    auto* entries = static_cast<StreamListEntry*>(std::calloc(kEntryCapacity, sizeof(StreamListEntry)));
    if (entries) {
        list.filled = list.capacity = kEntryCapacity;
        list.entries = entries;
    }
    const int32_t listed = source->get_stream_list(source, &list);
    if (!stream_list_ok(listed) || list.kind == ZAU_STREAM_KIND_NONE) {
        std::free(entries);
        release_stream(stream);
        return stream_list_ok(listed) ? ZAU_ERR_UNSUPPORTED_STREAM : listed;
    }
    int32_t id = chosen_stream_id(list);
    std::free(entries);
    if (source->set_property) source->set_property(source, stream->window->source_handle, ZAU_PROPERTY_ACTIVE_STREAM, &id);
    stream->stream_id = id;
    stream->decode_step = decode_frame;
    stream->raw_step = decode_raw_frame;
    *built = stream;
    return 0;
}

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauCreateAudioStream(AudioStream** out, AudioSource* source) {
    try {
        if (!out || !source) return ZAU_ERR_INVALID_ARGUMENT;
        *out = nullptr;
        if (!source->get_stream_list) return ZAU_ERR_NOT_OFFERED;
        StreamList first{};
        const int32_t listed = source->get_stream_list(source, &first);
        if (listed != 0 && listed != ZAU_STREAM_LIST_ALTERNATE_OK) return listed;
        if (first.kind == ZAU_STREAM_KIND_NONE) return ZAU_ERR_NO_DATA_YET;
        if (first.kind != ZAU_STREAM_KIND_MPEG_AUDIO) return ZAU_ERR_UNSUPPORTED_STREAM;

        AudioStream* stream = nullptr;
        const int32_t built = build_stream(source, &stream);
        if (built != 0) {
            return map_result(built, {0, ZAU_ERR_NO_MEMORY, ZAU_ERR_NOT_OFFERED, ZAU_ERR_SOURCE,
                                      ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_NO_DATA_YET});
        }
        stream->stream_kind = first.kind;
        stream->magic = kStreamMagic;
        registry_add(stream);
        *out = stream;
        refresh_rate_position(stream);
        refresh_time(stream);
        return 0;
    } catch (...) {
        return ZAU_ERR_FAILURE;
    }
}

ZAU_API int32_t ZAU_CALL zauDestroyAudioStream(AudioStream* stream) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY}, [&]() -> int32_t {
                           if (stream->connected && source_connect(stream, ZAU_DISCONNECT) == 0) stream->connected = 0;
                           registry_remove(stream);
                           release_stream(stream);
                           return 0;
                       });
}

ZAU_API int32_t ZAU_CALL zauConnectAudioStream(AudioStream* stream) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY, ZAU_ERR_SOURCE_CONNECT_FAILED},
                       [&]() -> int32_t {
                           int32_t connected = 0;
                           if (!stream->connected) {
                               connected = source_connect(stream, ZAU_CONNECT);
                               if (connected == 0) stream->connected = 1;
                           }
                           if (connected != 0) return connected;
                           refresh_rate_position(stream);
                           refresh_time(stream);
                           return 0;
                       });
}

ZAU_API int32_t ZAU_CALL zauDisconnectAudioStream(AudioStream* stream) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY}, [&]() -> int32_t {
                           if (!stream->connected) return 0;
                           const int32_t r = source_connect(stream, ZAU_DISCONNECT);
                           if (r == 0) stream->connected = 0;
                           return r;
                       });
}

ZAU_API int32_t ZAU_CALL zauSetActiveAudioLayer(AudioStream* stream, int32_t stream_id) {
    return stream_call(
        stream, HandleCheck::Idle, KindTest::Yes,
        {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY, ZAU_ERR_NO_DATA_YET}, [&]() -> int32_t {
            if (!accepted_stream_id(stream_id)) return ZAU_ERR_INVALID_ARGUMENT;
            AudioSource* source = stream->window->source;
            if (!source->set_property) return ZAU_ERR_NOT_OFFERED;
            const int32_t selected =
                source->set_property(source, stream->window->source_handle, ZAU_PROPERTY_ACTIVE_STREAM, &stream_id);
            if (selected != 0) return selected;
            stream->stream_id = stream_id;
            decoder_reset(stream);
            refresh_rate_position(stream);
            const int32_t timed = query_time_position(stream, &stream->frame.time);
            if (timed == 0) return 0;
            stream->frame.time = 0.0;
            // Only the check-like answers pass; -3 from a source without a time query becomes -1.
            return map_result(timed, {ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY});
        });
}

}  // extern "C"
