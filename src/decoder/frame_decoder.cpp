#include "decoder/frame_decoder.h"

#include "decoder/frame_header.h"
#include "input/escape.h"
#include "input/input_window.h"

namespace zau {

namespace {

constexpr int32_t kMaxFrameLength = 2048;

// What the search writes as it parses a candidate: the sync state, and the frame's channel
// count, bit rate and sampling rate with the stream's header rate.
struct Search {
    FrameSync& sync;
    AudioFrame& frame;
    int32_t& header_rate;
};

// Stores the fields of candidate h; nch and bound follow from the mode.
void store_header_fields(const Search& search, uint32_t h) {
    FrameHeader& header = search.sync.header;
    store_header_word(h, header);
    search.frame.nch = channels_of_mode(header.mode);
    header.bound = bound_of_mode(header.mode, header.mode_extension);
}

// Free format: a frame whose header matches the latch but carries bit rate index 0 is skipped
// up to the next header that matches. Its data may hold false syncs; a mismatch among them must
// not unlatch, or the next false sync would become the latch and be accepted as a frame. The
// skip lasts at most the longest frame length after the free-format header, and only a latch
// that has stood since set-up, reset or the last accepted frame starts it: a free-format
// header that a false sync latched anew after a mismatch is itself likely false.
void follow_free_format_skip(FrameSync& sync, int32_t scanned) {
    if (!sync.free_format_active) return;
    sync.free_format_budget -= scanned;
    if (sync.free_format_budget <= 0) sync.free_format_active = 0;
}

void free_format_header_seen(FrameSync& sync) {
    if (sync.latch_replaced) return;
    sync.free_format_active = 1;
    sync.free_format_budget = kMaxFrameLength;
}

// Back to the weak latch when there is one, else to none.
void unlatch(FrameSync& sync) {
    sync.header.fixed_header = sync.weak_latch;
    sync.latch_replaced = 1;
}

// Runs the candidate tests on h, found after scanning `scanned` bytes: true when it is accepted.
// *fresh tells whether h latched itself rather than matching a latch that stood before it.
bool accept_candidate(const Search& search, uint32_t h, int32_t scanned, bool* fresh) {
    FrameSync& sync = search.sync;
    FrameHeader& header = sync.header;
    const uint32_t fixed = h & kFixedHeaderMask;
    follow_free_format_skip(sync, scanned);
    // A candidate that differs from the weak latch is tried as a latch of its own.
    *fresh =
        header.fixed_header == 0 || (sync.weak_latch != 0 && header.fixed_header == sync.weak_latch && fixed != sync.weak_latch);
    if (*fresh) header.fixed_header = fixed;
    if (fixed != header.fixed_header) {
        if (!sync.free_format_active) unlatch(sync);
        return false;
    }
    store_header_fields(search, h);
    if (header.layer == kLayerReserved || header.bitrate_index == 15) {
        unlatch(sync);
        return false;
    }
    if (header.bitrate_index == 0) {
        free_format_header_seen(sync);
        return false;
    }
    sync.free_format_active = 0;
    const int32_t bitrate = header_bitrate(header.version_id, header.layer, header.bitrate_index);
    const int32_t rate = header_sampling_rate(header.version_id, header.sampling_frequency);
    search.frame.bitrate = bitrate;
    search.frame.sampling_rate = rate;
    search.header_rate = rate;
    if (rate == 0) {
        unlatch(sync);
        return false;
    }
    header.frame_length = header_frame_length(header.layer, is_mpeg1(header), bitrate, rate, header.padding_bit);
    header.side_info_length = header_side_info_length(header.layer, is_mpeg1(header), search.frame.nch);
    if (header.frame_length < header.side_info_length + 4) {
        unlatch(sync);
        return false;
    }
    sync.latch_replaced = 0;
    sync.weak_latch = 0;
    return true;
}

// An accepted MPEG-2.5 header: -14, and the next call moves past it. One that matched a latch
// standing before it belongs to a stream of such frames, and the next call goes on at its
// frame's end. One that latched itself may be damage inside another stream, whose frames may
// start anywhere in the length it states: the next call scans on right after it, and its latch
// is weak, so that the stream's own next header is taken at once while the false syncs that
// fail the tests fall back to it.
[[noreturn]] void refuse_mpeg25(FrameSync& sync, InputWindow* window, bool fresh) {
    sync.refused_pending = 1;
    sync.refused_skip = fresh ? 0 : sync.header.frame_length - 4;
    sync.weak_latch = fresh ? sync.header.fixed_header : 0;
    escape_with(window, ZAU_ERR_UNSUPPORTED_STREAM);
}

}  // namespace

void frame_sync_reset(FrameSync& sync) {
    sync.header.frames_decoded = 0;
    sync.free_format_active = 0;
    sync.latch_replaced = 0;
    sync.refused_pending = 0;
}

int32_t find_frame(FrameSync& sync, InputWindow* window, AudioFrame& frame, int32_t& header_rate) {
    FrameHeader& header = sync.header;
    const Search search{sync, frame, header_rate};
    if (sync.refused_pending) {
        sync.refused_pending = 0;
        window_skip(window, sync.refused_skip);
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
        if (accept_candidate(search, h, scanned, &fresh)) break;
    }
    if (header.frame_length >= kMaxFrameLength) return ZAU_ERR_UNSUPPORTED_STREAM;
    ++header.frames_decoded;
    if (header.version_id < kMpeg2) refuse_mpeg25(sync, window, fresh);

    const int32_t crc_bytes = header.protection_bit == 0 ? 2 : 0;
    const int32_t data_offset = header.layer == kLayerIII ? 4 + header.side_info_length + crc_bytes : 4 + crc_bytes;
    window_push_frame(window, window_tell(window) - 4, data_offset);
    return 0;
}

int32_t frame_payload_bytes(const FrameHeader& header, const InputWindow* window) {
    return header.layer == kLayerIII ? window->history->data_offset[0] - 4 : header.frame_length - 4;
}

}  // namespace zau
