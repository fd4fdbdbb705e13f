// The per-stream record that a handle points to: the source binding, settings, converter
// state, the frame handed to the host, and the records of every decoder stage.
#pragma once

#include <cstdint>

#include "decoder/frame_decoder.h"
#include "layer3/layer3_channels.h"
#include "synthesis/subband_samples.h"
#include "synthesis/synthesis_ring.h"
#include "zauam6.h"

namespace zau {
struct BitReader;
using DecodeStep = int32_t (*)(AudioStream* stream);

constexpr int32_t kStreamMagic = 0x3275617A;  // the bytes "zau2" in memory order (little-endian)
constexpr int32_t kStateReady = 2;
constexpr int32_t kStateBusy = 3;
constexpr int32_t kStateReturned = 4;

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

    // The records of the decoder stages.
    LayerIData layer1;
    LayerIIData layer2;
    zau::Layer3Channels layer3;
    alignas(32) int16_t stereo_scratch[2][zau::kGranuleLines];  // the synthesis output's, for interleaving
    zau::FrameSync sync;
    zau::SynthesisRing synthesis;
    alignas(32) float imdct_overlap[2][zau::kGranuleLines];  // the Layer III filterbank's, per channel
    int16_t* pcm_write_pos;                                  // where the synthesis output writes next in the frame buffer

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
