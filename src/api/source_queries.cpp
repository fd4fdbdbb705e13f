/*
 * Finds where the decoder stands by asking the source's optional slots, giving them the window
 * offset because the source itself knows only what it has delivered. The query functions return
 * the source's answer, while the refresh functions store into the stream's frame and turn a
 * failure into zeros. The edit time combines both sides: the source's time plus a frame count
 * worked out here.
 */
#include "api/source_queries.h"

#include <cmath>
#include <cstring>

#include "api/audio_stream.h"
#include "api/source_call.h"
#include "decoder/frame_header.h"
#include "input/input_window.h"

namespace zau {

namespace {

AudioSource* source_of(const AudioStream* stream) { return stream->window->source; }
intptr_t handle_of(const AudioStream* stream) { return stream->window->source_handle; }

// The bit rate the estimate assumes for a bitrate_index, whatever the layer and version: the
// MPEG-1 Layer II row, 0 for the free-format and forbidden indexes.
int32_t estimate_bitrate(int32_t bitrate_index) { return header_bitrate(kMpeg1, kLayerII, bitrate_index & 15); }

}  // namespace

int32_t window_offset(const AudioStream* stream) { return window_tell(stream->window); }

int32_t announce_bitrate(AudioStream* stream) {
    AudioSource* source = source_of(stream);
    const SourceSetPropertyFn set_property = source->set_property;
    // A missing slot counts as success, so a source that does not care about the bit rate can
    // still answer time queries.
    if (!set_property) return 0;
    return call_slot(stream, set_property, source, handle_of(stream), ZAU_PROPERTY_BITRATE, &stream->frame.bitrate);
}

int32_t query_rate_position(AudioStream* stream, RatePosition* destination) {
    if (!destination) return ZAU_ERR_INVALID_ARGUMENT;
    AudioSource* source = source_of(stream);
    return call_slot(stream, source->get_rate_position, source, handle_of(stream), window_offset(stream), destination);
}

int32_t query_time_position(AudioStream* stream, double* destination) {
    if (!destination) return ZAU_ERR_INVALID_ARGUMENT;
    AudioSource* source = source_of(stream);
    const SourceGetTimePositionFn get_time_position = source->get_time_position;
    if (!get_time_position) return ZAU_ERR_NOT_OFFERED;
    const int32_t offset = window_offset(stream);
    const int32_t announced = announce_bitrate(stream);
    // Only a negative answer ends the query; a positive one is ignored and the time is still asked
    // for.
    if (announced < 0) return announced;
    return call_slot(stream, get_time_position, source, handle_of(stream), offset, destination);
}

void refresh_rate_position(AudioStream* stream) {
    if (query_rate_position(stream, &stream->frame.rate_position) != 0) {
        // The whole position is cleared because a failing source may already have written part of
        // it.
        std::memset(&stream->frame.rate_position, 0, sizeof stream->frame.rate_position);
    }
}

void refresh_time(AudioStream* stream) {
    if (query_time_position(stream, &stream->frame.time) != 0) stream->frame.time = 0.0;
}

int32_t estimate_edit_time(AudioStream* stream, double* destination) {
    if (!destination) return ZAU_ERR_INVALID_ARGUMENT;
    AudioSource* source = source_of(stream);
    const SourceGetEditTimePositionFn get_edit_time_position = source->get_edit_time_position;
    if (!source->get_time_position || !get_edit_time_position) return ZAU_ERR_NOT_OFFERED;
    int32_t offset = window_offset(stream);
    const int32_t announced = announce_bitrate(stream);
    if (announced < 0) return announced;
    // The offset goes by address, so the source may adjust it, and the estimate below uses the
    // adjusted value.
    int32_t result = call_slot(stream, get_edit_time_position, source, handle_of(stream), &offset, destination);
    int32_t bitrate = estimate_bitrate(stream->sync.header.bitrate_index);
    // Indexes without a bit rate are reckoned at 128000 so that the division stays valid, but the
    // result reports failure.
    if (bitrate == 0) {
        bitrate = 128000;
        result = ZAU_ERR_FAILURE;
    }
    // Before the first header the rate is 0: the source's time stands alone, with result -1.
    const int32_t rate = stream->header_rate;
    if (rate <= 0) return ZAU_ERR_FAILURE;
    // A Layer II frame holds 1152 samples, hence 144 * bitrate / rate bytes. At 128000 bit/s and
    // 48000 Hz that is 384 bytes, so an offset of 1000 gives 2 whole frames, less one is 1, and
    // 0.024 s is added. An offset below one frame gives -1 and moves the time back by a frame.
    const double frames = std::trunc(static_cast<double>(offset) * rate / (144.0 * bitrate)) - 1.0;
    *destination += frames * 1152.0 / rate;
    // May be an error although the destination has been changed, so callers must go by the result
    // and not by the value.
    return result;
}

}  // namespace zau
