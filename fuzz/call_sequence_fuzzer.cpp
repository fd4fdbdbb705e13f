// The input drives the interface: after the read size of the memory source and the length of
// a program come the program's bytes, and the rest is the stream. Each program step is one
// use of the interface that a host may make: the three retrieval functions, positioning to
// offsets in the data (rate, absolute, time, and their Edit forms), the position and time
// queries, stream selection, a user callback that queries its own stream, conversion to
// rates, frame records and copies, stream information, settings, connection, and destroying
// and re-creating the stream. The host is hostile where the program says so: the source's
// slots may be empty, fail, answer nonsense or call back into the library (hostile_source.h);
// the callback may write into the records it is handed; frame records that are not the host's
// live ones (the stream's own, a destroyed one, one the host made itself) are handed to the
// frame functions, which must refuse them. Every result is checked against the function's set
// of codes; inside the callback, the idle-check functions must answer -16 and the plain-check
// ones must answer. Delivered frames must hold one frame's samples (or, raw, its bytes), and
// the slack around the library's aligned blocks is made unaddressable.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "aligned_block_guard.h"
#include "stream_record_guard.h"
#include "fuzz_input.h"
#include "harness_check.h"
#include "hostile_source.h"
#include "zauam6.h"
#include "zausource.h"

namespace {

using zau_fuzz::FuzzInput;
using zau_fuzz::HostileSource;

constexpr int32_t kBufferValues = ZAU_FRAME_BUFFER_BYTES / 2;
constexpr int kHostFrames = 2;

struct Harness {
    const uint8_t* data = nullptr;
    size_t size = 0;
    ZauSource* source = nullptr;
    AudioStream* stream = nullptr;
    AudioFrame* stream_frame = nullptr;  // the stream's own frame, once retrieval returned it
    AudioFrame* host_frames[kHostFrames] = {};
    int32_t system_setting = 2;
    int32_t drc_setting = 0;
    bool decoded = false;  // a frame was delivered since the stream was made
    // What the callback does on its own stream and to the records it is handed, chosen by the
    // program.
    uint8_t callback_queries = 0;
    uint8_t scribble = 0;
    uint8_t scribble_word = 0;
    bool in_callback = false;
    uint32_t reports = 0;
    HostileSource hostile;
    // A record that a destruction released, and one the host made itself with a small buffer.
    AudioFrame* destroyed_frame = nullptr;
    AudioFrame made_frame{};
    int16_t made_samples[64] = {};
};

int32_t chunk_size_of(uint8_t selector) {
    static const int32_t kSizes[8] = {0, 1, 2, 3, 7, 417, 2048, 32767};
    return kSizes[selector & 7];
}

void check_frame(const AudioFrame* frame, bool raw) {
    ZAU_FUZZ_REQUIRE(frame->pcm != nullptr, "frame without a buffer");
    if (raw) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame->pcm);
        ZAU_FUZZ_REQUIRE(frame->sample_count >= 4 && frame->sample_count < 2048, "raw frame length");
        ZAU_FUZZ_REQUIRE(bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0, "raw frame without its header");
    } else {
        const int32_t n = frame->sample_count;
        ZAU_FUZZ_REQUIRE(frame->nch == 1 || frame->nch == 2, "channel count");
        ZAU_FUZZ_REQUIRE(n == 384 || n == 576 || n == 1152, "samples per frame");
    }
}

// The queries that the plain handle check lets through while the stream decodes.
void plain_queries(Harness& h, uint8_t which) {
    AudioStream* stream = h.stream;
    // A failing or empty slot of a hostile source makes the source-answered queries fail.
    const int32_t source_failure = h.hostile.hostile() ? ZAU_ERR_FAILURE : 0;
    if (which & 1) {
        double seconds = 0;
        ZAU_FUZZ_REQUIRE_CODE(zauGetTimeAudioPosition(stream, &seconds), 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                              ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    }
    if (which & 2) {
        double seconds = 0;
        ZAU_FUZZ_REQUIRE_CODE(zauGetTimeAudioPositionEdit(stream, &seconds), 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                              ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    }
    if (which & 4) {
        int32_t id = 0;
        ZAU_FUZZ_REQUIRE_CODE(zauGetActiveAudioLayer(stream, &id), 0, source_failure);
        StreamListEntry entries[4] = {};
        StreamList list{};
        list.capacity = 4;
        list.entries = entries;
        ZAU_FUZZ_REQUIRE_CODE(zauTestAudioStream(stream, &list), 0, ZAU_STREAM_LIST_ALTERNATE_OK, source_failure);
    }
    if (which & 8) {
        int32_t value = 0;
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_DynRangeCompression(stream, &value), 0);
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_System(stream, &value), 0);
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_PseudoSurround(stream, &value), ZAU_ERR_NOT_SUPPORTED);
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_SurroundType(stream, &value), ZAU_ERR_NOT_SUPPORTED);
    }
}

// Functions with the idle check, called on the stream whose decoding call is running.
void idle_calls_refused(AudioStream* stream, uint8_t which) {
    AudioFrame* frame = nullptr;
    if (which & 0x10) {
        ZAU_FUZZ_REQUIRE_CODE(zauGetNextAudioFrame(stream, &frame), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauGetNextAudioFrameBin(stream, &frame), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioStream(stream), ZAU_ERR_BUSY);
    }
    if (which & 0x20) {
        ZAU_FUZZ_REQUIRE_CODE(zauSetRateAudioPosition(stream, RatePosition{}), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauSetTimeAudioPosition(stream, 0.0), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauSetActiveAudioLayer(stream, ZAU_STREAM_ID_FIRST_AUDIO), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauSetUserAudioCallback(stream, nullptr, 0), ZAU_ERR_BUSY);
    }
    if (which & 0x40) {
        AudioStreamInfo2 info;
        ZAU_FUZZ_REQUIRE_CODE(zauGetAudioStreamInfo2(stream, &info), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauConvertAudioFrame(stream, nullptr), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_System(stream, 2), ZAU_ERR_BUSY);
        ZAU_FUZZ_REQUIRE_CODE(zauDisconnectAudioStream(stream), ZAU_ERR_BUSY);
    }
}

// Writes a pattern into one of the records the report hands out (header, side information,
// Layer I or Layer II data): the whole record, or the one 32-bit word the program chose.
void scribble(const Harness& h, UserCallbackRecord* record) {
    static const uint32_t kPatterns[8] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x1000, 0xFF, 0x40, 3, 0};
    if (!(h.scribble & 0x80)) return;
    void* target = nullptr;
    size_t size = 0;
    switch (h.scribble & 3) {
        case 0: target = record->header, size = sizeof(FrameHeader); break;
        case 1: target = record->side_info, size = sizeof(SideInfo); break;
        case 2: target = record->layer1_data, size = sizeof(LayerIData); break;
        default: target = record->layer2_data, size = sizeof(LayerIIData); break;
    }
    // Only the header belongs to a header report; the other records to a decoded-frame report.
    if (!target || (record->kind != ZAU_REPORT_DECODED && (h.scribble & 3) != 0)) return;
    const uint32_t pattern = kPatterns[(h.scribble >> 2) & 7];
    auto* words = static_cast<uint8_t*>(target);
    const size_t count = size / 4;
    const bool whole = h.scribble & 0x20;
    for (size_t i = whole ? 0 : h.scribble_word % count; i < count; ++i) {
        std::memcpy(words + 4 * i, &pattern, 4);
        if (!whole) break;
    }
}

int32_t ZAU_CALL on_report(UserCallbackRecord* record) {
    auto* harness = reinterpret_cast<Harness*>(record->user_data);
    ZAU_FUZZ_REQUIRE(harness != nullptr && record->user_callback == on_report, "callback record");
    ZAU_FUZZ_REQUIRE(!harness->in_callback, "callback re-entered");
    ZAU_FUZZ_REQUIRE(record->kind == ZAU_REPORT_READ || record->kind == ZAU_REPORT_HEADER || record->kind == ZAU_REPORT_DECODED,
                     "report kind");
    harness->in_callback = true;
    ++harness->reports;
    volatile uint32_t seen = 0;
    if (record->kind != ZAU_REPORT_READ) {
        ZAU_FUZZ_REQUIRE(record->header != nullptr, "report without a header");
        seen = seen + record->header->bitrate_index + static_cast<uint32_t>(record->header->frame_length);
    }
    if (record->kind == ZAU_REPORT_DECODED) {
        if (record->layer1_data) seen = seen + static_cast<uint32_t>(record->layer1_data->allocation[1][31]);
        if (record->layer2_data) seen = seen + static_cast<uint32_t>(record->layer2_data->scalefactor[2][1][31]);
        if (record->side_info) seen = seen + static_cast<uint32_t>(record->side_info->scalefac[1][1][63]);
    }
    // The stream is busy only during the report; the queries spread over the reports.
    const uint8_t which = static_cast<uint8_t>(harness->callback_queries >> (harness->reports % 4));
    plain_queries(*harness, which);
    idle_calls_refused(harness->stream, which);
    scribble(*harness, record);
    harness->in_callback = false;
    return 0;
}

// Creation over the hostile source; should it refuse what the source does, the stream is made
// over a well-behaved one, so that the program goes on.
void open_stream(Harness& h, int32_t chunk) {
    h.source = zausource_memory_open(h.data, h.size, chunk);
    ZAU_FUZZ_REQUIRE(h.source != nullptr, "memory source");
    const bool hostile = h.hostile.hostile();
    const int32_t created = zauCreateAudioStream(&h.stream, h.hostile.wrap(zausource_audio(h.source), &h.stream));
    if (created != 0) {
        ZAU_FUZZ_REQUIRE(hostile, "creation over a well-behaved source");
        ZAU_FUZZ_REQUIRE(h.stream == nullptr, "handle written by a failed creation");
        // The first stream-list answer comes back unchanged; -7 refuses a source without a
        // slot that decoding cannot do without.
        if (created != h.hostile.last_list_result()) {
            ZAU_FUZZ_REQUIRE_CODE(created, ZAU_ERR_FAILURE, ZAU_ERR_NO_MEMORY, ZAU_ERR_NOT_OFFERED, ZAU_ERR_SOURCE,
                                  ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_NO_DATA_YET);
        }
        h.hostile.clear();
        zausource_close(h.source);
        open_stream(h, chunk);
        return;
    }
    ZAU_FUZZ_REQUIRE(h.stream != nullptr, "no handle from a creation");
    zau_fuzz::guard_stream_record(h.stream);
    h.stream_frame = nullptr;
    h.system_setting = 2;
    h.drc_setting = 0;
    h.decoded = false;
}

void close_stream(Harness& h) {
    zau_fuzz::unguard_stream_record(h.stream);
    ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioStream(h.stream), 0);
    zausource_close(h.source);
    h.stream = nullptr;
    h.source = nullptr;
    h.stream_frame = nullptr;
}

// One retrieval with the variant 0 plain, 1 Edit, 2 raw; the result code.
int32_t retrieve(Harness& h, uint8_t variant) {
    AudioFrame* frame = nullptr;
    int32_t result;
    switch (variant % 3) {
        case 0: result = zauGetNextAudioFrame(h.stream, &frame); break;
        case 1: result = zauGetNextAudioFrameEdit(h.stream, &frame); break;
        default: result = zauGetNextAudioFrameBin(h.stream, &frame); break;
    }
    ZAU_FUZZ_REQUIRE_CODE(result, 0, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_END_OF_DATA);
    if (result != 0) {
        ZAU_FUZZ_REQUIRE(frame == nullptr, "frame address after a failed retrieval");
        return result;
    }
    ZAU_FUZZ_REQUIRE(frame != nullptr, "no frame address on success");
    if (!h.stream_frame) {
        h.stream_frame = frame;
        zau_fuzz::guard_aligned_block(frame->pcm);
    }
    ZAU_FUZZ_REQUIRE(frame == h.stream_frame, "frame address moved");
    check_frame(frame, variant % 3 == 2);
    h.decoded = true;
    return 0;
}

// To the end of the data (or a run of -14), each frame with the variant the program gives;
// every delivered frame moves on by at least a byte, so the walk is bounded by the data size
// and the bytes that reads claimed beyond what they delivered.
void retrieve_to_end(Harness& h, FuzzInput& program) {
    const uint8_t pattern = program.byte();
    int unsupported_in_a_row = 0;
    for (size_t calls = 0;; ++calls) {
        ZAU_FUZZ_REQUIRE(static_cast<int64_t>(calls) < static_cast<int64_t>(h.size) + 64 + h.hostile.extra_bytes(),
                         "retrieval did not reach the end of the data");
        const uint8_t variant = static_cast<uint8_t>((pattern >> (2 * (calls % 4))) & 3);
        const int32_t result = retrieve(h, variant);
        if (result == ZAU_ERR_END_OF_DATA) return;
        unsupported_in_a_row = result == ZAU_ERR_UNSUPPORTED_STREAM ? unsupported_in_a_row + 1 : 0;
        // An unsupported frame is met again by every later call.
        if (unsupported_in_a_row == 3) return;
    }
}

// An 8-byte position: an offset into the data (a little past its end now and then), or raw
// bytes.
void position_bytes(Harness& h, FuzzInput& program, uint8_t* bytes, size_t length) {
    const uint8_t form = program.byte();
    const uint32_t value = program.u32();
    for (size_t i = 0; i < length; ++i) bytes[i] = 0;
    if (form & 0x80) {
        for (size_t i = 0; i < 4 && i < length; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        for (size_t i = 4; i < length; ++i) bytes[i] = (form & 0x40) ? 0xFF : static_cast<uint8_t>(form);
        return;
    }
    uint64_t offset = value % (h.size + 4);
    for (size_t i = 0; i < 8 && i < length; ++i, offset >>= 8) bytes[i] = static_cast<uint8_t>(offset);
}

double seconds_of(FuzzInput& program) {
    static const double kSpecial[8] = {0.0,
                                       -1.0,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e300,
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max()};
    const uint8_t form = program.byte();
    if (form < 8) return kSpecial[form];
    return program.u16() / 100.0;
}

void reposition(Harness& h, FuzzInput& program, uint8_t kind) {
    int32_t result;
    switch (kind % 4) {
        case 0: {
            RatePosition position;
            position_bytes(h, program, position.bytes, sizeof position.bytes);
            result = zauSetRateAudioPosition(h.stream, position);
            break;
        }
        case 1: {
            RatePosition position;
            position_bytes(h, program, position.bytes, sizeof position.bytes);
            result = zauSetRateAudioPositionEdit(h.stream, position);
            break;
        }
        case 2: {
            AbsPosition position;
            position_bytes(h, program, position.bytes, sizeof position.bytes);
            result = zauSetAbsAudioPosition(h.stream, position);
            break;
        }
        default: result = zauSetTimeAudioPosition(h.stream, seconds_of(program)); break;
    }
    ZAU_FUZZ_REQUIRE_CODE(result, 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM,
                          ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_FAILURE);
}

void position_queries(Harness& h, uint8_t which) {
    RatePosition rate;
    AbsPosition absolute;
    double seconds = 0;
    const bool null_arguments = which & 1;
    ZAU_FUZZ_REQUIRE_CODE(zauGetRateAudioPosition(h.stream, null_arguments ? nullptr : &rate),
                          null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                          ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    ZAU_FUZZ_REQUIRE_CODE(zauGetAbsAudioPosition(h.stream, null_arguments ? nullptr : &absolute),
                          null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_SOURCE_QUERY_FAILED,
                          ZAU_ERR_FAILURE);
    ZAU_FUZZ_REQUIRE_CODE(zauGetTimeAudioPosition(h.stream, null_arguments ? nullptr : &seconds),
                          null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                          ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    ZAU_FUZZ_REQUIRE_CODE(zauGetTimeAudioPositionEdit(h.stream, null_arguments ? nullptr : &seconds),
                          null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                          ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
}

void select_stream(Harness& h, uint8_t choice) {
    static const int32_t kIds[8] = {0x1C0, 0x1BD, 0x1DF, 0x1C1, 0x1BF, 0x1E0, 0, -1};
    ZAU_FUZZ_REQUIRE_CODE(zauSetActiveAudioLayer(h.stream, kIds[choice & 7]), 0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_NO_DATA_YET,
                          ZAU_ERR_FAILURE);
}

void set_callback(Harness& h, uint8_t choice) {
    h.callback_queries = static_cast<uint8_t>(choice | 1);
    UserCallback callback = (choice & 0x80) ? nullptr : on_report;
    ZAU_FUZZ_REQUIRE_CODE(zauSetUserAudioCallback(h.stream, callback, reinterpret_cast<intptr_t>(&h)), 0,
                          ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_FAILURE);
}

int32_t target_rate_of(FuzzInput& program) {
    static const int32_t kRates[8] = {48000, 44100, 32000, 8000, 1, 48001, 0, -44100};
    const uint8_t form = program.byte();
    if (form < 8) return kRates[form];
    return static_cast<int32_t>(program.u32());
}

void init_conversion(Harness& h, FuzzInput& program) {
    const int32_t target = target_rate_of(program);
    const int32_t result = zauInitAudioFrameConversion(h.stream, target);
    ZAU_FUZZ_REQUIRE_CODE(result, target >= 1 && target <= 48000 ? 0 : ZAU_ERR_INVALID_ARGUMENT);
}

// Converts the stream's frame, or a host record whose counts the host may have changed.
void convert(Harness& h, uint8_t choice) {
    AudioFrame* frame = nullptr;
    if (choice & 1)
        frame = h.host_frames[(choice >> 1) % kHostFrames];
    else if (choice & 2)
        frame = h.stream_frame;
    const int32_t result = zauConvertAudioFrame(h.stream, frame);
    if (!frame) {
        ZAU_FUZZ_REQUIRE_CODE(result, ZAU_ERR_INVALID_ARGUMENT);
        return;
    }
    // A frame the converter cannot take (no target rate yet, counts it does not accept, a
    // record other than the stream's own) may be refused with -7.
    ZAU_FUZZ_REQUIRE_CODE(result, 0, ZAU_ERR_NO_DATA_YET, ZAU_ERR_INVALID_ARGUMENT);
    if (result == 0 && frame == h.stream_frame) {
        ZAU_FUZZ_REQUIRE(frame->sample_count >= 0, "negative sample count after conversion");
        ZAU_FUZZ_REQUIRE(int64_t{frame->nch} * frame->sample_count <= kBufferValues, "converted samples beyond the frame buffer");
    }
}

void ensure_host_frame(Harness& h, int index) {
    if (h.host_frames[index]) return;
    ZAU_FUZZ_REQUIRE_CODE(zauCreateAudioFrame(&h.host_frames[index]), 0);
    // A new record may take the address of a destroyed one; that address is live again.
    if (h.host_frames[index] == h.destroyed_frame) h.destroyed_frame = nullptr;
    zau_fuzz::guard_aligned_block(h.host_frames[index]->pcm);
}

void copy_frames(Harness& h, uint8_t choice) {
    const int index = choice % kHostFrames;
    ensure_host_frame(h, index);
    AudioFrame* destination = h.host_frames[index];
    int16_t* own_buffer = destination->pcm;
    const AudioFrame* source = nullptr;
    switch ((choice >> 1) & 3) {
        case 0: source = h.stream_frame; break;
        case 1: source = h.host_frames[(index + 1) % kHostFrames]; break;
        case 2: source = destination; break;
        default: break;
    }
    const int32_t result = zauCopyAudioFrame(source, destination);
    ZAU_FUZZ_REQUIRE_CODE(result, source ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    ZAU_FUZZ_REQUIRE(destination->pcm == own_buffer, "the copy took the source's buffer");
    if (!source) return;
    ZAU_FUZZ_REQUIRE(destination->sample_count == source->sample_count && destination->nch == source->nch, "copied counts");
    const int64_t bytes = int64_t{source->nch} * source->sample_count * 2;
    if (bytes > 0 && bytes <= ZAU_FRAME_BUFFER_BYTES) {
        ZAU_FUZZ_REQUIRE(std::memcmp(destination->pcm, source->pcm, static_cast<size_t>(bytes)) == 0, "copied samples");
    }
}

// Records that are not the host's live ones, handed to the frame functions: the stream's own
// frame (to destroy, or to copy into), a record destroyed before, one the host made itself
// with a small buffer. Each is refused with -7; a host record is destroyed on the way.
void foreign_frames(Harness& h, uint8_t choice) {
    const uint8_t use = (choice >> 2) & 3;
    ensure_host_frame(h, 0);
    AudioFrame* host = h.host_frames[0];
    AudioFrame* foreign = nullptr;
    switch (choice & 3) {
        case 0: foreign = h.stream_frame; break;
        case 1: {
            // The last host record is destroyed; its address stays behind.
            const int last = kHostFrames - 1;
            ensure_host_frame(h, last);
            ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioFrame(h.host_frames[last]), 0);
            h.destroyed_frame = h.host_frames[last];
            h.host_frames[last] = nullptr;
            return;
        }
        case 2: foreign = h.destroyed_frame; break;
        default:
            h.made_frame = AudioFrame{};
            h.made_frame.nch = 2;
            h.made_frame.sample_count = 1152;
            h.made_frame.pcm = h.made_samples;
            foreign = &h.made_frame;
            break;
    }
    if (!foreign) return;
    switch (use) {
        case 0: ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioFrame(foreign), ZAU_ERR_INVALID_ARGUMENT); break;
        case 1: ZAU_FUZZ_REQUIRE_CODE(zauCopyAudioFrame(host, foreign), ZAU_ERR_INVALID_ARGUMENT); break;
        default:
            // The stream's own frame is a source a host may copy from.
            if (foreign == h.stream_frame) break;
            ZAU_FUZZ_REQUIRE_CODE(zauCopyAudioFrame(foreign, host), ZAU_ERR_INVALID_ARGUMENT);
            break;
    }
}

// Creation without a source must leave the handle null; without a place for it, it is refused.
void creation_edges(Harness& h) {
    AudioStream* out = reinterpret_cast<AudioStream*>(&h);
    ZAU_FUZZ_REQUIRE_CODE(zauCreateAudioStream(&out, nullptr), ZAU_ERR_INVALID_ARGUMENT);
    ZAU_FUZZ_REQUIRE(out == nullptr, "handle left by a creation without a source");
    ZAU_FUZZ_REQUIRE_CODE(zauCreateAudioStream(nullptr, zausource_audio(h.source)), ZAU_ERR_INVALID_ARGUMENT);
}

int32_t ZAU_CALL on_report_scribbling(UserCallbackRecord* record) {
    scribble(*reinterpret_cast<const Harness*>(record->user_data), record);
    return 0;
}

// The callback's writes change nothing: a stream whose callback writes into its records
// decodes the data to the same frames as one without a callback.
void scribbling_changes_nothing(Harness& h) {
    ZauSource* sources[2];
    AudioStream* streams[2];
    for (int i = 0; i < 2; ++i) {
        sources[i] = zausource_memory_open(h.data, h.size, 0);
        ZAU_FUZZ_REQUIRE(sources[i] != nullptr, "memory source");
        ZAU_FUZZ_REQUIRE_CODE(zauCreateAudioStream(&streams[i], zausource_audio(sources[i])), 0);
    }
    ZAU_FUZZ_REQUIRE_CODE(zauSetUserAudioCallback(streams[1], on_report_scribbling, reinterpret_cast<intptr_t>(&h)), 0);
    for (size_t calls = 0; calls < h.size + 64; ++calls) {
        AudioFrame* frames[2] = {};
        const int32_t result = zauGetNextAudioFrame(streams[0], &frames[0]);
        ZAU_FUZZ_REQUIRE(zauGetNextAudioFrame(streams[1], &frames[1]) == result, "retrieval result changed by the callback");
        if (result != 0) break;
        const int64_t bytes = int64_t{frames[0]->nch} * frames[0]->sample_count * 2;
        ZAU_FUZZ_REQUIRE(frames[1]->nch == frames[0]->nch && frames[1]->sample_count == frames[0]->sample_count && bytes >= 0 &&
                             bytes <= ZAU_FRAME_BUFFER_BYTES &&
                             std::memcmp(frames[0]->pcm, frames[1]->pcm, static_cast<size_t>(bytes)) == 0,
                         "frame changed by the callback's writes");
    }
    for (int i = 0; i < 2; ++i) {
        ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioStream(streams[i]), 0);
        zausource_close(sources[i]);
    }
}

// A callback that writes into the records it is handed (see scribble): on a pair of streams
// compared frame by frame, then on the program's stream.
void set_scribbling_callback(Harness& h, uint8_t what, uint8_t word) {
    h.scribble = static_cast<uint8_t>(what | 0x80);
    h.scribble_word = word;
    scribbling_changes_nothing(h);
    ZAU_FUZZ_REQUIRE_CODE(zauSetUserAudioCallback(h.stream, on_report, reinterpret_cast<intptr_t>(&h)), 0,
                          ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_FAILURE);
}

// The program's choice of how one slot of the source behaves (hostile_source.h).
void configure_slot(Harness& h, FuzzInput& program) {
    const uint8_t slot = program.byte();
    h.hostile.configure(slot, program.byte());
}

// The host changes the counts of one of its own records, as it may.
void edit_host_frame(Harness& h, FuzzInput& program) {
    const int index = program.byte() % kHostFrames;
    ensure_host_frame(h, index);
    AudioFrame* frame = h.host_frames[index];
    frame->nch = static_cast<int8_t>(program.byte());
    frame->sample_count = static_cast<int32_t>(program.u32());
    frame->sampling_rate = static_cast<int32_t>(program.u32());
}

void information(Harness& h, uint8_t choice) {
    AudioStreamInfo info;
    AudioStreamInfo2 info2;
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioStreamInfo(h.stream, (choice & 1) ? nullptr : &info),
                          (choice & 1) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_UNSUPPORTED_STREAM);
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioStreamInfo2(h.stream, (choice & 2) ? nullptr : &info2),
                          (choice & 2) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_UNSUPPORTED_STREAM);
    StreamListEntry entries[4] = {};
    StreamList list{};
    list.capacity = (choice >> 2) % 5;
    list.entries = list.capacity ? entries : nullptr;
    ZAU_FUZZ_REQUIRE_CODE(zauTestAudioStream(h.stream, (choice & 0x20) ? nullptr : &list),
                          (choice & 0x20) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_STREAM_LIST_ALTERNATE_OK, ZAU_ERR_FAILURE);
    int32_t id = 0;
    ZAU_FUZZ_REQUIRE_CODE(zauGetActiveAudioLayer(h.stream, (choice & 0x40) ? nullptr : &id),
                          (choice & 0x40) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_FAILURE);
}

void settings(Harness& h, FuzzInput& program) {
    const int32_t value = static_cast<int8_t>(program.byte());
    const bool drc_ok = value >= 0 && value <= 2;
    ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_DynRangeCompression(h.stream, value), drc_ok ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    if (drc_ok) h.drc_setting = value;
    const bool system_ok = value == 1 || value == 2 || value == 3 || value == 5;
    ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_System(h.stream, value), system_ok ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    if (system_ok) h.system_setting = value;
    ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_PseudoSurround(h.stream, value),
                          value == 0 || value == 1 ? ZAU_ERR_NOT_SUPPORTED : ZAU_ERR_INVALID_ARGUMENT);
    ZAU_FUZZ_REQUIRE_CODE(zauSetAudioSP_SurroundType(h.stream, value), ZAU_ERR_NOT_SUPPORTED);
    int32_t got = -1;
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_DynRangeCompression(h.stream, &got), 0);
    ZAU_FUZZ_REQUIRE(got == h.drc_setting, "compression setting kept");
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_System(h.stream, &got), 0);
    ZAU_FUZZ_REQUIRE(got == h.system_setting, "system setting kept");
    ZAU_FUZZ_REQUIRE_CODE(zauGetAudioSP_System(h.stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
}

void connection(Harness& h, uint8_t choice) {
    if (choice & 1) {
        ZAU_FUZZ_REQUIRE_CODE(zauDisconnectAudioStream(h.stream), 0, ZAU_ERR_FAILURE);
    } else {
        ZAU_FUZZ_REQUIRE_CODE(zauConnectAudioStream(h.stream), 0, ZAU_ERR_SOURCE_CONNECT_FAILED, ZAU_ERR_FAILURE);
    }
}

constexpr uint8_t kOperations = 20;
constexpr uint8_t kConfigureSlot = 16;

void run_step(Harness& h, FuzzInput& program) {
    const uint8_t op = program.byte();
    switch (op % kOperations) {
        case 0:
        case 1:
        case 2: {
            const int count = 1 + program.byte() % 8;
            for (int i = 0; i < count; ++i) {
                if (retrieve(h, op % 3) == ZAU_ERR_END_OF_DATA) break;
            }
            break;
        }
        case 3: retrieve_to_end(h, program); break;
        case 4: reposition(h, program, program.byte()); break;
        case 5: position_queries(h, program.byte()); break;
        case 6: select_stream(h, program.byte()); break;
        case 7: set_callback(h, program.byte()); break;
        case 8: init_conversion(h, program); break;
        case 9: convert(h, program.byte()); break;
        case 10: copy_frames(h, program.byte()); break;
        case 11: edit_host_frame(h, program); break;
        case 12: information(h, program.byte()); break;
        case 13: settings(h, program); break;
        case 14: connection(h, program.byte()); break;
        case 15:
            close_stream(h);
            open_stream(h, chunk_size_of(program.byte()));
            break;
        case kConfigureSlot: configure_slot(h, program); break;
        case 17: foreign_frames(h, program.byte()); break;
        case 18: creation_edges(h); break;
        default: {
            const uint8_t what = program.byte();
            set_scribbling_callback(h, what, program.byte());
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const int32_t chunk = chunk_size_of(input.byte());
    size_t program_size = 0;
    const uint8_t* program_bytes = input.take(input.byte(), &program_size);
    Harness h;
    h.data = input.rest(&h.size);
    FuzzInput program(program_bytes, program_size);
    // The slot choices that lead the program apply to the first creation already.
    while (program.more() && program.peek() % kOperations == kConfigureSlot) {
        program.byte();
        configure_slot(h, program);
    }
    open_stream(h, chunk);
    constexpr int kMaxSteps = 64;
    for (int step = 0; step < kMaxSteps && program.more(); ++step) run_step(h, program);
    // Whatever the program did, the stream still decodes to the end.
    FuzzInput finish(nullptr, 0);
    retrieve_to_end(h, finish);
    close_stream(h);
    for (AudioFrame* frame : h.host_frames) {
        if (frame) ZAU_FUZZ_REQUIRE_CODE(zauDestroyAudioFrame(frame), 0);
    }
    return 0;
}
