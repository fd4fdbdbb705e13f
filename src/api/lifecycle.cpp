// Creating a stream over a source, its connection, stream selection and destruction.
#include <cstdlib>
#include <cstring>

#include "api/aligned_block.h"
#include "api/api_call.h"
#include "api/source_call.h"
#include "api/decoding_steps.h"
#include "api/source_queries.h"
#include "api/stream_setup.h"
#include "input/input_window.h"

namespace zau {

namespace {

// Number of entries in the array build_stream lends to the source, and so the upper limit for the
// scan in chosen_stream_id.
constexpr int32_t kEntryCapacity = 32;

// Takes the ids from 0x1C0 up to the last audio id, and private stream 1 as the one id accepted
// outside that range.
bool accepted_stream_id(int32_t id) {
    return (id >= ZAU_STREAM_ID_FIRST_AUDIO && id <= ZAU_STREAM_ID_LAST_AUDIO) || id == ZAU_STREAM_ID_PRIVATE_1;
}

// The alternate answer is a success like 0, so testing the result against 0 alone would turn away
// a usable source.
bool stream_list_ok(int32_t r) { return r == 0 || r == ZAU_STREAM_LIST_ALTERNATE_OK; }

// Connecting and disconnecting share one slot and differ only in the operation. The slot gets the
// address of source_handle, so the source can set the handle there, while the property calls pass
// it by value. A source without the slot gives -3 from call_slot.
int32_t source_connect(AudioStream* stream, int32_t operation) {
    AudioSource* source = stream->window->source;
    return call_slot(stream, source->connect, source, &stream->window->source_handle, operation);
}

// The id goes by address, so the source may replace it. Callers therefore store what the variable
// holds after the call, not the id they asked for.
int32_t select_stream_id(AudioStream* stream, int32_t* id) {
    AudioSource* source = stream->window->source;
    return call_slot(stream, source->set_property, source, stream->window->source_handle, ZAU_PROPERTY_ACTIVE_STREAM, id);
}

// The order matters: decoder_release works on the stream, so its block must still exist and is
// freed last.
void release_stream(AudioStream* stream) {
    decoder_release(stream);
    aligned_block_free(stream);
}

// The first entry of type 2 among those filled (never more than the capacity), else 0x1C0.
// The source may have rewritten every word of the list: only the library's own array is
// scanned, and never beyond the entries it holds.
int32_t chosen_stream_id(const StreamList& list, const StreamListEntry* entries, int32_t held) {
    // Both counts in the list may come back changed, so held has the last word. With filled 50,
    // capacity 100 and held 32, the first step gives 50 and the second 32. A count of zero or less
    // skips the loop and leaves the default id.
    int32_t count = list.filled < list.capacity ? list.filled : list.capacity;
    if (count > held) count = held;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].type == ZAU_STREAM_TYPE_AUDIO) return entries[i].stream_id;
    }
    return ZAU_STREAM_ID_FIRST_AUDIO;
}

// Creation up to the handle: the stream and its decoder, the connection and the stream id.
int32_t build_stream(AudioSource* source, AudioStream** built) {
    auto* stream = static_cast<AudioStream*>(aligned_block_alloc(sizeof(AudioStream), 32));
    if (!stream) return ZAU_ERR_END_OF_DATA;
    // Here only the block is freed; release_stream, which also releases the decoder, is for
    // failures after decoder_init has succeeded.
    if (decoder_init(stream) != 0) {
        aligned_block_free(stream);
        return ZAU_ERR_END_OF_DATA;
    }
    build_tables();
    // Must come before source_connect, which finds the source through the window.
    stream->window->source = source;
    const int32_t connected = source_connect(stream, ZAU_CONNECT);
    if (connected != 0) {
        release_stream(stream);
        return connected;
    }
    // Set only after the source has accepted, since the connect, disconnect and destroy functions
    // go by this flag to decide whether to call the source.
    stream->connected = 1;

    StreamList list{};
    auto* entries = static_cast<StreamListEntry*>(std::calloc(kEntryCapacity, sizeof(StreamListEntry)));
    // A failed allocation does not end creation: the source is offered a list with no room, held
    // is 0 and chosen_stream_id falls back to 0x1C0.
    const int32_t held = entries ? kEntryCapacity : 0;
    list.filled = list.capacity = held;
    list.entries = entries;
    const int32_t listed = call_slot(stream, source->get_stream_list, source, &list);
    if (!stream_list_ok(listed) || list.kind == ZAU_STREAM_KIND_NONE) {
        std::free(entries);
        release_stream(stream);
        // A successful answer with no stream kind must not be returned as it is, because
        // zauCreateAudioStream would read 0 as a finished stream. It becomes the
        // unsupported-stream error, while a real refusal keeps the source's own code.
        return stream_list_ok(listed) ? ZAU_ERR_UNSUPPORTED_STREAM : listed;
    }
    int32_t id = chosen_stream_id(list, entries, held);
    std::free(entries);
    // The answer is not examined, so a source without set_property, or one that refuses the id,
    // still gets a stream. The id stored next is whatever the source left in the variable.
    select_stream_id(stream, &id);
    stream->stream_id = id;
    // The retrieval functions decode through these two pointers: raw_step serves raw retrieval,
    // decode_step the other two.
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
        // Cleared before any other check, so each failure that follows leaves the host with a null
        // stream instead of an old pointer.
        if (out) *out = nullptr;
        if (!out || !source) return ZAU_ERR_INVALID_ARGUMENT;
        // Every refill calls read: a source without it could never deliver a byte.
        const SourceGetStreamListFn get_stream_list = source->get_stream_list;
        if (!get_stream_list || !source->read) return ZAU_ERR_NOT_OFFERED;
        // The source is first asked with an empty list, before anything is allocated, so an
        // unsuitable one is turned away cheaply. Only the kind is used from this answer; the
        // entries are fetched later, in build_stream. The slot is called directly because there is
        // no stream yet to mark busy.
        StreamList first{};
        const int32_t listed = get_stream_list(source, &first);
        if (listed != 0 && listed != ZAU_STREAM_LIST_ALTERNATE_OK) return listed;
        if (first.kind == ZAU_STREAM_KIND_NONE) return ZAU_ERR_NO_DATA_YET;
        if (first.kind != ZAU_STREAM_KIND_MPEG_AUDIO) return ZAU_ERR_UNSUPPORTED_STREAM;

        AudioStream* stream = nullptr;
        const int32_t built = build_stream(source, &stream);
        if (built != 0) {
            return map_result(built, {0, ZAU_ERR_NO_MEMORY, ZAU_ERR_NOT_OFFERED, ZAU_ERR_SOURCE, ZAU_ERR_UNSUPPORTED_STREAM,
                                      ZAU_ERR_NO_DATA_YET});
        }
        stream->stream_kind = first.kind;
        // The magic and the registry entry come only after build_stream has succeeded, so a stream
        // whose construction failed was never registered and needs no removal.
        stream->magic = kStreamMagic;
        registry_add(stream);
        *out = stream;
        // Neither refresh can fail the creation: a source that cannot tell its position or time
        // leaves zeros in the frame.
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
                           // A refused disconnect does not stop the destruction. The stream leaves
                           // the registry before its block is freed, so the registry does not list
                           // an address whose memory is already gone.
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
                           // For a stream already connected the source is not called again, but
                           // the frame's position and time are still refreshed and the answer is
                           // 0.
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
                           // Disconnecting twice is harmless: the second call returns 0 without
                           // reaching the source. The flag falls only when the source agrees, so a
                           // refused disconnect can be tried again.
                           if (!stream->connected) return 0;
                           const int32_t r = source_connect(stream, ZAU_DISCONNECT);
                           if (r == 0) stream->connected = 0;
                           return r;
                       });
}

ZAU_API int32_t ZAU_CALL zauSetActiveAudioLayer(AudioStream* stream, int32_t stream_id) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY, ZAU_ERR_NO_DATA_YET},
                       [&]() -> int32_t {
                           if (!accepted_stream_id(stream_id)) return ZAU_ERR_INVALID_ARGUMENT;
                           // The source switches first, and a refusal leaves the stored id and the
                           // decoder as they were. Only then is the decoder reset, so that
                           // decoding starts afresh on the newly selected stream, and the position
                           // is read after that reset.
                           const int32_t selected = select_stream_id(stream, &stream_id);
                           if (selected != 0) return selected;
                           stream->stream_id = stream_id;
                           reset_decoder(stream);
                           refresh_rate_position(stream);
                           const int32_t timed = query_time_position(stream, &stream->frame.time);
                           if (timed == 0) return 0;
                           stream->frame.time = 0.0;
                           // Only the check-like answers pass; -3 from a source without a time query becomes -1.
                           return map_result(timed, {ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY});
                       });
}

}  // extern "C"
