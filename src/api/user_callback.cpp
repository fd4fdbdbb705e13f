// The user callback: stored in the stream's report record; while it is set, the stream decodes
// with the inspection step, which reports every decoded frame after the header report.
#include "api/api_call.h"
#include "api/decoding_steps.h"
#include "api/source_call.h"

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetUserAudioCallback(AudioStream* stream, UserCallback callback, intptr_t user_data) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY},
                       [&]() -> int32_t {
                           UserCallbackRecord& record = stream->callback_record;
                           record.user_callback = stream->user_callback = callback;
                           record.user_data = stream->user_data = user_data;
                           // The stored callback stays even when the source no longer offers a
                           // stream this library decodes; only the decoding step is kept then.
                           AudioSource* source = stream->window->source;
                           StreamList list{};
                           call_slot(stream, source->get_stream_list, source, &list);
                           if (list.kind != ZAU_STREAM_KIND_MPEG_AUDIO) return ZAU_ERR_UNSUPPORTED_STREAM;
                           stream->decode_step = callback ? decode_and_inspect : decode_frame;
                           stream->raw_step = decode_raw_frame;
                           return 0;
                       });
}

}  // extern "C"
