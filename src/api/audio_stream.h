// The per-stream record that a handle points to: the source binding, settings, converter
// state, the frame handed to the host, and every piece of decoder state.
#pragma once

#include <cstdint>

#include "zauam6.h"

namespace zau {
struct BitReader;
using DecodeStep = int32_t (*)(AudioStream* stream);

constexpr int32_t kStreamMagic = 0x3275617A;  // the bytes "zau2" in memory order (little-endian)
constexpr int32_t kStateReady = 2;
constexpr int32_t kStateBusy = 3;
constexpr int32_t kStateReturned = 4;
constexpr int32_t kGranuleLines = 576;
constexpr int32_t kSubbands = 32;
constexpr int32_t kSlotsPerGranule = 18;

// Copies of the decoder's records that the user callback is handed, refreshed before each
// report, so that what the callback writes into them never reaches the decoder.
struct ReportRecords {
    FrameHeader header;
    LayerIData layer1;
    LayerIIData layer2;
    SideInfo side_info;
};
}  // namespace zau

struct AudioStream {
    int32_t magic;
    int32_t state;
    int32_t stream_id;
    int32_t connected;
    int32_t stream_kind;
    int32_t header_rate;  // Hz of the last accepted header; 0 before the first
    // Skipping a free-format frame: active from a free-format header that matches a latch that
    // no mismatch has replaced since set-up, reset or the last accepted frame (latch_replaced),
    // for the bytes of the budget.
    int32_t free_format_active;
    int32_t free_format_budget;
    int32_t latch_replaced;
    // After an MPEG-2.5 header refused with -14, the next call starts refused_skip bytes after
    // it (0: right after the header, or to its frame's end) instead of where the previous frame
    // ended. A refused header that latched itself leaves its latch weak (weak_latch, 0 for
    // none): a candidate that does not match it is tried as a latch at once, and rejecting a
    // tried latch returns to the weak one, until a frame is accepted.
    int32_t refused_pending;
    int32_t refused_skip;
    uint32_t weak_latch;

    float conv_source_rate;
    float conv_target_rate;
    float conv_phase;
    int16_t conv_carry[2];

    AudioFrame frame;
    // The frame's sample buffer as the library made it: frame.pcm is handed to the host, which
    // may write into the record, so the library reads and frees only this pointer and sets
    // frame.pcm from it again whenever it hands the frame out.
    int16_t* pcm_buffer;
    int32_t drc_setting;
    int32_t system_setting;

    // Per-frame decoding state.
    LayerIData layer1;
    LayerIIData layer2;
    SideInfo side_info;
    int32_t nonzero_count[2];
    int32_t subband_count[2];
    int32_t prev_subband_count[2];
    alignas(32) int16_t huff_values[2][zau::kGranuleLines];
    alignas(32) float xr[2][zau::kGranuleLines];
    alignas(32) int16_t hybrid_out[2][zau::kSlotsPerGranule][zau::kSubbands];
    alignas(32) int16_t stereo_scratch[2][zau::kGranuleLines];
    FrameHeader header;
    int32_t synth_offset[2];
    // Bits by which a channel's synthesis runs below the subband scale: 0 normally; raised when
    // Layer III subband samples exceed the 16-bit range, until the next reset.
    int32_t synth_headroom[2];
    alignas(32) int16_t synth_ring[2][1024];
    alignas(32) float imdct_overlap[2][zau::kGranuleLines];
    int16_t* pcm_write_pos;

    zau::BitReader* bit_reader;
    InputWindow* window;
    zau::DecodeStep decode_step;
    UserCallbackRecord callback_record;
    // The callback and its value as set; the record's copies of them are rewritten before each
    // report, so that a callback that overwrites them changes nothing.
    UserCallback user_callback;
    intptr_t user_data;
    zau::ReportRecords report;
    zau::DecodeStep raw_step;
    double running_time;  // time of the last frame delivered by zauGetNextAudioFrame
    // The converter's copy of the frame's input: a whole frame buffer and one more sample per
    // channel, since the output it writes into the buffer may run ahead of the input it reads.
    int16_t conv_input[ZAU_FRAME_BUFFER_BYTES / 2 + 2];
};
