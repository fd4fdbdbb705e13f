#include "decoder/frame_decoder.h"

#include "api/audio_stream.h"
#include "decoder/callback_report.h"
#include "decoder/frame_header.h"
#include "decoder/layer1.h"
#include "decoder/layer2.h"
#include "input/bit_reader.h"
#include "input/escape.h"
#include "input/input_window.h"
#include "layer3/layer3.h"

namespace zau {

namespace {

constexpr int32_t kMaxFrameLength = 2048;

// Stores the fields of candidate h; nch and bound follow from the mode.
void store_header_fields(AudioStream* stream, uint32_t h) {
    FrameHeader& header = stream->header;
    store_header_word(h, header);
    stream->frame.nch = channels_of_mode(header.mode);
    header.bound = bound_of_mode(header.mode, header.mode_extension);
}

// Free format: a frame whose header matches the latch but carries bit rate index 0 is skipped
// up to the next header that matches. Its data may hold false syncs; a mismatch among them must
// not unlatch, or the next false sync would become the latch and be accepted as a frame. The
// skip lasts at most the longest frame length after the free-format header, and only a latch
// that has stood since set-up, reset or the last accepted frame starts it: a free-format
// header that a false sync latched anew after a mismatch is itself likely false.
void follow_free_format_skip(AudioStream* stream, int32_t scanned) {
    if (!stream->free_format_active) return;
    stream->free_format_budget -= scanned;
    if (stream->free_format_budget <= 0) stream->free_format_active = 0;
}

void free_format_header_seen(AudioStream* stream) {
    if (stream->latch_replaced) return;
    stream->free_format_active = 1;
    stream->free_format_budget = kMaxFrameLength;
}

// Back to the weak latch when there is one, else to none.
void unlatch(AudioStream* stream) {
    stream->header.fixed_header = stream->weak_latch;
    stream->latch_replaced = 1;
}

// Runs the candidate tests on h, found after scanning `scanned` bytes: true when it is accepted.
// *fresh tells whether h latched itself rather than matching a latch that stood before it.
bool accept_candidate(AudioStream* stream, uint32_t h, int32_t scanned, bool* fresh) {
    FrameHeader& header = stream->header;
    const uint32_t fixed = h & kFixedHeaderMask;
    follow_free_format_skip(stream, scanned);
    // A candidate that differs from the weak latch is tried as a latch of its own.
    *fresh = header.fixed_header == 0 || (stream->weak_latch != 0 && header.fixed_header == stream->weak_latch &&
                                          fixed != stream->weak_latch);
    if (*fresh) header.fixed_header = fixed;
    if (fixed != header.fixed_header) {
        if (!stream->free_format_active) unlatch(stream);
        return false;
    }
    store_header_fields(stream, h);
    if (header.layer == kLayerReserved || header.bitrate_index == 15) {
        unlatch(stream);
        return false;
    }
    if (header.bitrate_index == 0) {
        free_format_header_seen(stream);
        return false;
    }
    stream->free_format_active = 0;
    const int32_t bitrate = header_bitrate(header.version_id, header.layer, header.bitrate_index);
    const int32_t rate = header_sampling_rate(header.version_id, header.sampling_frequency);
    stream->frame.bitrate = bitrate;
    stream->frame.sampling_rate = rate;
    stream->header_rate = rate;
    if (rate == 0) {
        unlatch(stream);
        return false;
    }
    header.frame_length = header_frame_length(header.layer, is_mpeg1(header), bitrate, rate, header.padding_bit);
    header.side_info_length = header_side_info_length(header.layer, is_mpeg1(header), stream->frame.nch);
    if (header.frame_length < header.side_info_length + 4) {
        unlatch(stream);
        return false;
    }
    stream->latch_replaced = 0;
    stream->weak_latch = 0;
    return true;
}

// An accepted MPEG-2.5 header: -14, and the next call moves past it. One that matched a latch
// standing before it belongs to a stream of such frames, and the next call goes on at its
// frame's end. One that latched itself may be damage inside another stream, whose frames may
// start anywhere in the length it states: the next call scans on right after it, and its latch
// is weak, so that the stream's own next header is taken at once while the false syncs that
// fail the tests fall back to it.
[[noreturn]] void refuse_mpeg25(AudioStream* stream, bool fresh) {
    stream->refused_pending = 1;
    stream->refused_skip = fresh ? 0 : stream->header.frame_length - 4;
    stream->weak_latch = fresh ? stream->header.fixed_header : 0;
    escape_with(stream->window, ZAU_ERR_UNSUPPORTED_STREAM);
}

}  // namespace

int32_t find_frame(AudioStream* stream) {
    InputWindow* window = stream->window;
    FrameHeader& header = stream->header;
    if (stream->refused_pending) {
        stream->refused_pending = 0;
        window_skip(window, stream->refused_skip);
    } else if (header.frames_decoded == 0) {
        header.frame_length = 0;
        window_sync(window);
    } else {
        window_seek(window, window->history->header_pos[0] + header.frame_length);
    }
    bool fresh = false;
    for (;;) {
        int32_t scanned = 0;
        const uint32_t h = window_next_header(window, &scanned);
        if (accept_candidate(stream, h, scanned, &fresh)) break;
    }
    if (header.frame_length >= kMaxFrameLength) return ZAU_ERR_UNSUPPORTED_STREAM;
    ++header.frames_decoded;
    if (header.version_id < kMpeg2) refuse_mpeg25(stream, fresh);

    const int32_t crc_bytes = header.protection_bit == 0 ? 2 : 0;
    const int32_t data_offset = header.layer == kLayerIII ? 4 + header.side_info_length + crc_bytes : 4 + crc_bytes;
    window_push_frame(window, window_tell(window) - 4, data_offset);

    report_header(stream);
    return 0;
}

int32_t decode_frame(AudioStream* stream) {
    return run_armed(stream->window, [stream] {
        const int32_t found = find_frame(stream);
        if (found != 0) return found;
        const FrameHeader& header = stream->header;
        const int32_t payload =
            header.layer == kLayerIII ? stream->window->history->data_offset[0] - 4 : header.frame_length - 4;
        payload_load(stream, payload);
        return decode_payload(stream);
    });
}

int32_t decode_payload(AudioStream* stream) {
    const FrameHeader& header = stream->header;
    if (header.protection_bit == 0) bits_get(stream->bit_reader, 16);
    stream->frame.sample_count = 0;
    stream->pcm_write_pos = stream->pcm_buffer;
    switch (header.layer) {
        case kLayerI: decode_layer1(stream); break;
        case kLayerII: decode_layer2(stream); break;
        case kLayerIII:
            if (is_mpeg1(header)) {
                decode_layer3_mpeg1(stream);
            } else {
                decode_layer3_lsf(stream);
            }
            break;
        default: break;
    }
    return 0;
}

}  // namespace zau
