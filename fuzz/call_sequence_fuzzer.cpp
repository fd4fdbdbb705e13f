// The input drives the interface: after the read size of the memory source and the length of
// a program come the program's bytes, and the rest is the stream. Each program step is one
// use of the interface that a host may make: the three retrieval functions, positioning to
// offsets in the data (rate, absolute, time, and their Edit forms), the position and time
// queries, stream selection, a user callback that queries its own stream, conversion to
// rates, frame records and copies, stream information, settings, connection, and destroying
// and re-creating the stream. Every result is checked against the function's set of codes;
// inside the callback, the idle-check functions must answer -16 and the plain-check ones must
// answer. Delivered frames must hold one frame's samples (or, raw, its bytes), and the slack
// around the library's aligned blocks is made unaddressable.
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
#include "zauam6.h"
#include "zausource.h"

namespace {

using zau_fuzz::FuzzInput;

constexpr int32_t kBufferValues = ZAU_FRAME_BUFFER_BYTES / 2;
constexpr int kHostFrames = 2;

bool one_of(int32_t result, std::initializer_list<int32_t> allowed) {
    for (int32_t code : allowed) {
        if (code == result) return true;
    }
    return false;
}

// The result of a call must be one of the codes listed.
#define REQUIRE_CODE(result, ...)                                                                    \
    do {                                                                                             \
        const int32_t code_ = (result);                                                              \
        if (!one_of(code_, {__VA_ARGS__})) {                                                         \
            std::fprintf(stderr, "unexpected result %d from %s\n", static_cast<int>(code_), #result); \
            ZAU_FUZZ_REQUIRE(false, "result code in the function's set");                          \
        }                                                                                            \
    } while (0)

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
    // What the callback does on its own stream, chosen by the program.
    uint8_t callback_queries = 0;
    bool in_callback = false;
    uint32_t reports = 0;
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
void plain_queries(AudioStream* stream, uint8_t which) {
    if (which & 1) {
        double seconds = 0;
        REQUIRE_CODE(zauGetTimeAudioPosition(stream, &seconds), 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                     ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    }
    if (which & 2) {
        double seconds = 0;
        REQUIRE_CODE(zauGetTimeAudioPositionEdit(stream, &seconds), 0, ZAU_ERR_NOT_OFFERED,
                     ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    }
    if (which & 4) {
        int32_t id = 0;
        REQUIRE_CODE(zauGetActiveAudioLayer(stream, &id), 0);
        StreamListEntry entries[4] = {};
        StreamList list{};
        list.capacity = 4;
        list.entries = entries;
        REQUIRE_CODE(zauTestAudioStream(stream, &list), 0, ZAU_STREAM_LIST_ALTERNATE_OK);
    }
    if (which & 8) {
        int32_t value = 0;
        REQUIRE_CODE(zauGetAudioSP_DynRangeCompression(stream, &value), 0);
        REQUIRE_CODE(zauGetAudioSP_System(stream, &value), 0);
        REQUIRE_CODE(zauGetAudioSP_PseudoSurround(stream, &value), ZAU_ERR_NOT_SUPPORTED);
        REQUIRE_CODE(zauGetAudioSP_SurroundType(stream, &value), ZAU_ERR_NOT_SUPPORTED);
    }
}

// Functions with the idle check, called on the stream whose decoding call is running.
void idle_calls_refused(AudioStream* stream, uint8_t which) {
    AudioFrame* frame = nullptr;
    if (which & 0x10) {
        REQUIRE_CODE(zauGetNextAudioFrame(stream, &frame), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauGetNextAudioFrameBin(stream, &frame), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauDestroyAudioStream(stream), ZAU_ERR_BUSY);
    }
    if (which & 0x20) {
        REQUIRE_CODE(zauSetRateAudioPosition(stream, RatePosition{}), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauSetTimeAudioPosition(stream, 0.0), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauSetActiveAudioLayer(stream, ZAU_STREAM_ID_FIRST_AUDIO), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauSetUserAudioCallback(stream, nullptr, 0), ZAU_ERR_BUSY);
    }
    if (which & 0x40) {
        AudioStreamInfo2 info;
        REQUIRE_CODE(zauGetAudioStreamInfo2(stream, &info), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauConvertAudioFrame(stream, nullptr), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauSetAudioSP_System(stream, 2), ZAU_ERR_BUSY);
        REQUIRE_CODE(zauDisconnectAudioStream(stream), ZAU_ERR_BUSY);
    }
}

int32_t ZAU_CALL on_report(UserCallbackRecord* record) {
    auto* harness = reinterpret_cast<Harness*>(record->user_data);
    ZAU_FUZZ_REQUIRE(harness != nullptr && record->user_callback == on_report, "callback record");
    ZAU_FUZZ_REQUIRE(!harness->in_callback, "callback re-entered");
    ZAU_FUZZ_REQUIRE(record->kind == ZAU_REPORT_READ || record->kind == ZAU_REPORT_HEADER ||
                         record->kind == ZAU_REPORT_DECODED,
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
    plain_queries(harness->stream, which);
    idle_calls_refused(harness->stream, which);
    harness->in_callback = false;
    return 0;
}

void open_stream(Harness& h, int32_t chunk) {
    h.source = zausource_memory_open(h.data, h.size, chunk);
    ZAU_FUZZ_REQUIRE(h.source != nullptr, "memory source");
    REQUIRE_CODE(zauCreateAudioStream(&h.stream, zausource_audio(h.source)), 0);
    zau_fuzz::guard_stream_record(h.stream);
    h.stream_frame = nullptr;
    h.system_setting = 2;
    h.drc_setting = 0;
    h.decoded = false;
}

void close_stream(Harness& h) {
    zau_fuzz::unguard_stream_record(h.stream);
    REQUIRE_CODE(zauDestroyAudioStream(h.stream), 0);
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
    REQUIRE_CODE(result, 0, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_END_OF_DATA);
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
// every delivered frame moves on by at least a byte, so the walk is bounded by the data size.
void retrieve_to_end(Harness& h, FuzzInput& program) {
    const uint8_t pattern = program.byte();
    const size_t max_calls = h.size + 64;
    int unsupported_in_a_row = 0;
    for (size_t calls = 0;; ++calls) {
        ZAU_FUZZ_REQUIRE(calls < max_calls, "retrieval did not reach the end of the data");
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
    REQUIRE_CODE(result, 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM,
                 ZAU_ERR_SOURCE_MOVE_REFUSED, ZAU_ERR_FAILURE);
}

void position_queries(Harness& h, uint8_t which) {
    RatePosition rate;
    AbsPosition absolute;
    double seconds = 0;
    const bool null_arguments = which & 1;
    REQUIRE_CODE(zauGetRateAudioPosition(h.stream, null_arguments ? nullptr : &rate),
                 null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                 ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    REQUIRE_CODE(zauGetAbsAudioPosition(h.stream, null_arguments ? nullptr : &absolute),
                 null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_UNSUPPORTED_STREAM,
                 ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    REQUIRE_CODE(zauGetTimeAudioPosition(h.stream, null_arguments ? nullptr : &seconds),
                 null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                 ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
    REQUIRE_CODE(zauGetTimeAudioPositionEdit(h.stream, null_arguments ? nullptr : &seconds),
                 null_arguments ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_NOT_OFFERED, ZAU_ERR_UNSUPPORTED_STREAM,
                 ZAU_ERR_SOURCE_QUERY_FAILED, ZAU_ERR_FAILURE);
}

void select_stream(Harness& h, uint8_t choice) {
    static const int32_t kIds[8] = {0x1C0, 0x1BD, 0x1DF, 0x1C1, 0x1BF, 0x1E0, 0, -1};
    REQUIRE_CODE(zauSetActiveAudioLayer(h.stream, kIds[choice & 7]), 0, ZAU_ERR_INVALID_ARGUMENT,
                 ZAU_ERR_NO_DATA_YET, ZAU_ERR_FAILURE);
}

void set_callback(Harness& h, uint8_t choice) {
    h.callback_queries = static_cast<uint8_t>(choice | 1);
    UserCallback callback = (choice & 0x80) ? nullptr : on_report;
    REQUIRE_CODE(zauSetUserAudioCallback(h.stream, callback, reinterpret_cast<intptr_t>(&h)), 0,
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
    REQUIRE_CODE(result, target >= 1 && target <= 48000 ? 0 : ZAU_ERR_INVALID_ARGUMENT);
}

// Converts the stream's frame, or a host record whose counts the host may have changed.
void convert(Harness& h, uint8_t choice) {
    AudioFrame* frame = nullptr;
    if (choice & 1) frame = h.host_frames[(choice >> 1) % kHostFrames];
    else if (choice & 2) frame = h.stream_frame;
    const int32_t result = zauConvertAudioFrame(h.stream, frame);
    if (!frame) {
        REQUIRE_CODE(result, ZAU_ERR_INVALID_ARGUMENT);
        return;
    }
    // A frame the converter cannot take (no target rate yet, counts it does not accept, a
    // record other than the stream's own) may be refused with -7.
    REQUIRE_CODE(result, 0, ZAU_ERR_NO_DATA_YET, ZAU_ERR_INVALID_ARGUMENT);
    if (result == 0 && frame == h.stream_frame) {
        ZAU_FUZZ_REQUIRE(frame->sample_count >= 0, "negative sample count after conversion");
        ZAU_FUZZ_REQUIRE(int64_t{frame->nch} * frame->sample_count <= kBufferValues,
                         "converted samples beyond the frame buffer");
    }
}

void ensure_host_frame(Harness& h, int index) {
    if (h.host_frames[index]) return;
    REQUIRE_CODE(zauCreateAudioFrame(&h.host_frames[index]), 0);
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
    REQUIRE_CODE(result, source ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    ZAU_FUZZ_REQUIRE(destination->pcm == own_buffer, "the copy took the source's buffer");
    if (!source) return;
    ZAU_FUZZ_REQUIRE(destination->sample_count == source->sample_count && destination->nch == source->nch,
                     "copied counts");
    const int64_t bytes = int64_t{source->nch} * source->sample_count * 2;
    if (bytes > 0 && bytes <= ZAU_FRAME_BUFFER_BYTES) {
        ZAU_FUZZ_REQUIRE(std::memcmp(destination->pcm, source->pcm, static_cast<size_t>(bytes)) == 0, "copied samples");
    }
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
    REQUIRE_CODE(zauGetAudioStreamInfo(h.stream, (choice & 1) ? nullptr : &info), (choice & 1) ? ZAU_ERR_INVALID_ARGUMENT : 0,
                 ZAU_ERR_UNSUPPORTED_STREAM);
    REQUIRE_CODE(zauGetAudioStreamInfo2(h.stream, (choice & 2) ? nullptr : &info2),
                 (choice & 2) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_UNSUPPORTED_STREAM);
    StreamListEntry entries[4] = {};
    StreamList list{};
    list.capacity = (choice >> 2) % 5;
    list.entries = list.capacity ? entries : nullptr;
    REQUIRE_CODE(zauTestAudioStream(h.stream, (choice & 0x20) ? nullptr : &list),
                 (choice & 0x20) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_STREAM_LIST_ALTERNATE_OK, ZAU_ERR_FAILURE);
    int32_t id = 0;
    REQUIRE_CODE(zauGetActiveAudioLayer(h.stream, (choice & 0x40) ? nullptr : &id),
                 (choice & 0x40) ? ZAU_ERR_INVALID_ARGUMENT : 0, ZAU_ERR_FAILURE);
}

void settings(Harness& h, FuzzInput& program) {
    const int32_t value = static_cast<int8_t>(program.byte());
    const bool drc_ok = value >= 0 && value <= 2;
    REQUIRE_CODE(zauSetAudioSP_DynRangeCompression(h.stream, value), drc_ok ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    if (drc_ok) h.drc_setting = value;
    const bool system_ok = value == 1 || value == 2 || value == 3 || value == 5;
    REQUIRE_CODE(zauSetAudioSP_System(h.stream, value), system_ok ? 0 : ZAU_ERR_INVALID_ARGUMENT);
    if (system_ok) h.system_setting = value;
    REQUIRE_CODE(zauSetAudioSP_PseudoSurround(h.stream, value),
                 value == 0 || value == 1 ? ZAU_ERR_NOT_SUPPORTED : ZAU_ERR_INVALID_ARGUMENT);
    REQUIRE_CODE(zauSetAudioSP_SurroundType(h.stream, value), ZAU_ERR_NOT_SUPPORTED);
    int32_t got = -1;
    REQUIRE_CODE(zauGetAudioSP_DynRangeCompression(h.stream, &got), 0);
    ZAU_FUZZ_REQUIRE(got == h.drc_setting, "compression setting kept");
    REQUIRE_CODE(zauGetAudioSP_System(h.stream, &got), 0);
    ZAU_FUZZ_REQUIRE(got == h.system_setting, "system setting kept");
    REQUIRE_CODE(zauGetAudioSP_System(h.stream, nullptr), ZAU_ERR_INVALID_ARGUMENT);
}

void connection(Harness& h, uint8_t choice) {
    if (choice & 1) {
        REQUIRE_CODE(zauDisconnectAudioStream(h.stream), 0, ZAU_ERR_FAILURE);
    } else {
        REQUIRE_CODE(zauConnectAudioStream(h.stream), 0, ZAU_ERR_SOURCE_CONNECT_FAILED, ZAU_ERR_FAILURE);
    }
}

void run_step(Harness& h, FuzzInput& program) {
    const uint8_t op = program.byte();
    switch (op % 16) {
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
        default:
            close_stream(h);
            open_stream(h, chunk_size_of(program.byte()));
            break;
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
    open_stream(h, chunk);
    FuzzInput program(program_bytes, program_size);
    constexpr int kMaxSteps = 64;
    for (int step = 0; step < kMaxSteps && program.more(); ++step) run_step(h, program);
    // Whatever the program did, the stream still decodes to the end.
    FuzzInput finish(nullptr, 0);
    retrieve_to_end(h, finish);
    close_stream(h);
    for (AudioFrame* frame : h.host_frames) {
        if (frame) REQUIRE_CODE(zauDestroyAudioFrame(frame), 0);
    }
    return 0;
}
