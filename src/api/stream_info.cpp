// What the stream holds: the format of the last frame header, the source's stream list and
// the active stream id.
#include <cstring>

#include "api/api_call.h"
#include "api/source_call.h"
#include "decoder/frame_header.h"

namespace zau {

namespace {

// Fills the record from the last header. Each refusal after the null check leaves it all zero, so
// a caller never sees a half-filled one.
int32_t fill_info2(const AudioStream* stream, AudioStreamInfo2* info) {
    if (!info) return ZAU_ERR_INVALID_ARGUMENT;
    std::memset(info, 0, sizeof *info);
    // No header has been read yet: the answer is success with an all-zero record, so a host must
    // look at sampling_rate to tell this case from a real format.
    if (stream->header_rate == 0) return 0;
    const FrameHeader& header = stream->sync.header;
    // The header's version codes are renumbered to 0, 1 and 2 for MPEG-1, 2 and 2.5. format_of
    // depends on this numbering, so the two must change together.
    switch (header.version_id) {
        case kMpeg1: info->version = 0; break;
        case kMpeg2: info->version = 1; break;
        case kMpeg25: info->version = 2; break;
        default: std::memset(info, 0, sizeof *info); return ZAU_ERR_UNSUPPORTED_STREAM;
    }
    info->channels = channels_of_mode(header.mode);
    info->bitrate = stream->frame.bitrate;
    info->sampling_rate = stream->header_rate;
    info->copyright = header.copyright;
    info->original_copy = header.original_copy;
    info->protection_bit = header.protection_bit;
    // Tested after several fields have been filled, which is why the record is cleared again
    // before the refusal.
    if (header.layer == kLayerReserved) {
        std::memset(info, 0, sizeof *info);
        return ZAU_ERR_UNSUPPORTED_STREAM;
    }
    info->layer = header.layer;
    info->mode = header.mode;
    info->mode_extension = header.mode_extension;
    info->emphasis = header.emphasis;
    info->padding_bit = header.padding_bit;
    info->private_bit = header.private_bit;
    return 0;
}

// Turns the numbering of fill_info2 into 1, 2 and 25, the last standing for MPEG-2.5. The zeroed
// record from before the first header has version 0 and so comes out as 1.
int32_t format_of(int32_t version) {
    switch (version) {
        case 0: return 1;
        case 1: return 2;
        default: return 25;
    }
}

constexpr std::initializer_list<int32_t> kInfoCodes = {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM,
                                                       ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY};

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

// The host's own record is filled directly, so a refused header leaves it cleared, unlike
// zauGetAudioStreamInfo, which then leaves it untouched.
ZAU_API int32_t ZAU_CALL zauGetAudioStreamInfo2(AudioStream* stream, AudioStreamInfo2* info) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes, kInfoCodes,
                       [&]() -> int32_t { return fill_info2(stream, info); });
}

ZAU_API int32_t ZAU_CALL zauGetAudioStreamInfo(AudioStream* stream, AudioStreamInfo* info) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes, kInfoCodes, [&]() -> int32_t {
        // Works on a local record, which fill_info2 clears before use, so the host's record is
        // written only on success. As the pointer passed is never null, the one failure possible
        // here is an unsupported stream.
        AudioStreamInfo2 own;
        const int32_t filled = fill_info2(stream, &own);
        // Comes before the null check, so an unsupported stream is reported even when info is
        // null. With a supported one, null gives the invalid-argument error.
        if (filled == ZAU_ERR_UNSUPPORTED_STREAM) return filled;
        if (!info) return ZAU_ERR_INVALID_ARGUMENT;
        *info = AudioStreamInfo{format_of(own.version),
                                own.layer,
                                own.channels,
                                own.bitrate,
                                own.sampling_rate,
                                own.padding_bit,
                                own.private_bit,
                                own.mode,
                                own.mode_extension,
                                own.copyright,
                                own.original_copy,
                                own.emphasis,
                                0};
        return 0;
    });
}

// Passes the host's list straight to the source, which fills it by the capacity and entries the
// host has set. The alternate success code is in the list of results so that the host can tell it
// from 0. The stream keeps nothing from the answer, so testing does not change the active stream.
ZAU_API int32_t ZAU_CALL zauTestAudioStream(AudioStream* stream, StreamList* list) {
    return stream_call(stream, HandleCheck::Plain, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY, ZAU_STREAM_LIST_ALTERNATE_OK},
                       [&]() -> int32_t {
                           if (!list) return ZAU_ERR_INVALID_ARGUMENT;
                           AudioSource* source = stream->window->source;
                           return call_slot(stream, source->get_stream_list, source, list);
                       });
}

// Asks the source for its active stream instead of reporting the stream_id stored in the stream,
// so the answer follows a source that has changed its selection by itself. The value is written by
// the source, and without a get_property slot nothing is written.
ZAU_API int32_t ZAU_CALL zauGetActiveAudioLayer(AudioStream* stream, int32_t* stream_id) {
    return stream_call(stream, HandleCheck::Plain, KindTest::Yes,
                       {0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY}, [&]() -> int32_t {
                           if (!stream_id) return ZAU_ERR_INVALID_ARGUMENT;
                           AudioSource* source = stream->window->source;
                           return call_slot(stream, source->get_property, source, stream->window->source_handle,
                                            ZAU_PROPERTY_ACTIVE_STREAM, stream_id);
                       });
}

}  // extern "C"
