/*
 * zauam6: MPEG-1 and MPEG-2 (lower sampling frequencies) audio decoder, Layers I, II and III.
 *
 * Plain C interface. Every function returns a signed 32-bit result: 0 for success, a negative
 * ZAU_* code for failure. Records that cross the boundary keep their fields in the documented
 * order; with 32-bit pointers every offset equals the documented one.
 */
#ifndef ZAUAM6_H
#define ZAUAM6_H

#include <stdint.h>

#if defined(_WIN32)
#define ZAU_CALL __cdecl
#if defined(ZAU_BUILDING_LIBRARY)
#define ZAU_API __declspec(dllexport)
#elif defined(ZAU_STATIC)
#define ZAU_API
#else
#define ZAU_API __declspec(dllimport)
#endif
#else
#define ZAU_CALL
#define ZAU_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    ZAU_OK = 0,
    ZAU_ERR_FAILURE = -1,             /* inner result outside the function's set, or a fault */
    ZAU_ERR_NO_MEMORY = -2,           /* memory exhausted */
    ZAU_ERR_NOT_OFFERED = -3,         /* the source's optional slot is empty */
    ZAU_ERR_SOURCE = -6,              /* a source failure passed on at creation */
    ZAU_ERR_INVALID_ARGUMENT = -7,    /* null handle or pointer, value out of range */
    ZAU_ERR_NOT_SUPPORTED = -8,       /* setting not supported */
    ZAU_ERR_UNSUPPORTED_STREAM = -14, /* MPEG-2.5, reserved version or layer, stream kind not 1 */
    ZAU_ERR_INVALID_HANDLE = -15,     /* the handle does not address a live stream */
    ZAU_ERR_BUSY = -16,               /* a decoding call is in progress on the stream */
    ZAU_ERR_NO_DATA_YET = -19,        /* no stream in the source; conversion before any frame */
    ZAU_ERR_END_OF_DATA = -20,        /* the source delivered no bytes */
    ZAU_ERR_SOURCE_MOVE_REFUSED = -1001,
    ZAU_ERR_SOURCE_QUERY_FAILED = -1002,
    ZAU_ERR_SOURCE_CONNECT_FAILED = -1004,
    ZAU_STREAM_LIST_ALTERNATE_OK = -1009 /* a stream-list answer treated as success */
};

/* Stream ids: 0x1C0..0x1DF (MPEG audio streams 0..31) and 0x1BD (private stream 1). */
enum { ZAU_STREAM_ID_FIRST_AUDIO = 0x1C0, ZAU_STREAM_ID_LAST_AUDIO = 0x1DF, ZAU_STREAM_ID_PRIVATE_1 = 0x1BD };

/* Source properties. */
enum { ZAU_PROPERTY_ACTIVE_STREAM = 9, ZAU_PROPERTY_BITRATE = 12 };

/* Stream-list kind and entry type. */
enum { ZAU_STREAM_KIND_NONE = 0, ZAU_STREAM_KIND_MPEG_AUDIO = 1, ZAU_STREAM_TYPE_AUDIO = 2 };

/* Connect slot operations. */
enum { ZAU_CONNECT = 1, ZAU_DISCONNECT = 2 };

/* User callback report kinds. */
enum { ZAU_REPORT_READ = 2, ZAU_REPORT_HEADER = 3, ZAU_REPORT_DECODED = 4 };

/* Size of every frame sample buffer, in bytes. */
enum { ZAU_FRAME_BUFFER_BYTES = 61440 };

typedef struct AudioStream AudioStream;
typedef struct AudioSource AudioSource;
typedef struct InputWindow InputWindow;
typedef struct FrameHeader FrameHeader;
typedef struct LayerIData LayerIData;
typedef struct LayerIIData LayerIIData;
typedef struct SideInfo SideInfo;

/* Opaque positions; their meaning is the source's. */
typedef struct RatePosition {
    uint8_t bytes[8];
} RatePosition;
typedef struct AbsPosition {
    uint8_t bytes[12];
} AbsPosition;

typedef struct AudioFrame {
    int32_t nch;           /* channels, 1 or 2 */
    int32_t bitrate;       /* bit/s */
    int32_t sampling_rate; /* Hz of the samples in pcm; the target rate after conversion */
    int32_t reserved;
    double time; /* presentation time, seconds */
    RatePosition rate_position;
    int32_t sample_count; /* samples per channel; bytes in raw mode */
    int16_t* pcm;         /* 61440-byte buffer, channels interleaved */
} AudioFrame;

typedef struct StreamListEntry {
    int32_t stream_id;
    int32_t source_own;
    int32_t type; /* 2: audio stream */
} StreamListEntry;

typedef struct StreamList {
    int32_t source_own[3];
    int32_t kind;     /* 0 none, 1 decodable, else unsupported */
    int32_t filled;   /* entries filled */
    int32_t capacity; /* entries available, set by the caller */
    StreamListEntry* entries;
} StreamList;

typedef struct FrameHistory {
    int32_t header_pos[10];
    int32_t data_offset[10];
    int32_t main_data_begin[10];
} FrameHistory;

typedef struct UserCallbackRecord UserCallbackRecord;
typedef int32_t(ZAU_CALL* UserCallback)(UserCallbackRecord* record);

struct UserCallbackRecord {
    int32_t kind;             /* 2 read, 3 header accepted, 4 frame decoded */
    FrameHeader* header;      /* kinds 3, 4 */
    LayerIData* layer1_data;  /* kind 4 */
    LayerIIData* layer2_data; /* kind 4 */
    SideInfo* side_info;      /* kind 4 */
    int32_t word5;            /* kind 4: 0 */
    int32_t reserved[3];
    const uint8_t* data; /* kind 2: first byte delivered */
    int32_t data_length; /* kind 2: bytes delivered */
    intptr_t user_data;
    UserCallback user_callback;
};

struct InputWindow {
    uint8_t reserved0[32788];
    uint8_t* storage;       /* 34816 bytes: 2048 history + 32768 data */
    int32_t delivered;      /* bytes delivered by the last read */
    int32_t history_length; /* 2048 */
    double chunk_time;      /* seconds attached by the source's read; -1.0 none */
    uint8_t reserved1[8];
    uint8_t* data_start; /* where the source's read puts its bytes */
    uint8_t* data_end;
    uint8_t* read_pos;
    int32_t reserved2;
    FrameHistory* history;
    intptr_t source_handle;
    AudioSource* source;
    UserCallbackRecord* read_notice_record;
    UserCallback read_notice;
    uint8_t escape_point[64];
    int32_t reserved3;
};

/* Source slots; each takes the AudioSource address first. */
typedef int32_t(ZAU_CALL* SourceReadFn)(AudioSource* source, intptr_t handle, InputWindow* window, int32_t* count);
typedef int32_t(ZAU_CALL* SourceGetStreamListFn)(AudioSource* source, StreamList* list);
typedef int32_t(ZAU_CALL* SourceGetAbsPositionFn)(AudioSource* source, intptr_t handle, int32_t offset, AbsPosition* out);
typedef int32_t(ZAU_CALL* SourceSetAbsPositionFn)(AudioSource* source, intptr_t handle, const AbsPosition* position);
typedef int32_t(ZAU_CALL* SourceGetRatePositionFn)(AudioSource* source, intptr_t handle, int32_t offset, RatePosition* out);
typedef int32_t(ZAU_CALL* SourceSetRatePositionFn)(AudioSource* source, intptr_t handle, const RatePosition* position);
typedef int32_t(ZAU_CALL* SourceGetTimePositionFn)(AudioSource* source, intptr_t handle, int32_t offset, double* seconds);
typedef int32_t(ZAU_CALL* SourceSetTimePositionFn)(AudioSource* source, intptr_t handle, const double* seconds);
typedef int32_t(ZAU_CALL* SourceGetPropertyFn)(AudioSource* source, intptr_t handle, int32_t property, int32_t* value);
typedef int32_t(ZAU_CALL* SourceSetPropertyFn)(AudioSource* source, intptr_t handle, int32_t property, int32_t* value);
typedef int32_t(ZAU_CALL* SourceConnectFn)(AudioSource* source, intptr_t* handle, int32_t operation);
typedef int32_t(ZAU_CALL* SourceGetEditTimePositionFn)(AudioSource* source, intptr_t handle, int32_t* offset, double* seconds);

/* The host's slot record (18 pointer-sized words; words 0, 11-13, 15, 16 are never touched). */
struct AudioSource {
    void* reserved0;
    SourceReadFn read;
    SourceGetStreamListFn get_stream_list;
    SourceGetAbsPositionFn get_abs_position;
    SourceSetAbsPositionFn set_abs_position;
    SourceGetRatePositionFn get_rate_position;
    SourceSetRatePositionFn set_rate_position;
    SourceGetTimePositionFn get_time_position;
    SourceSetTimePositionFn set_time_position;
    SourceGetPropertyFn get_property;
    SourceSetPropertyFn set_property;
    void* reserved11;
    void* reserved12;
    void* reserved13;
    SourceConnectFn connect;
    void* reserved15;
    void* reserved16;
    SourceGetEditTimePositionFn get_edit_time_position;
};

typedef struct AudioStreamInfo2 {
    int32_t version; /* 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5 */
    int32_t channels;
    int32_t bitrate;
    int32_t sampling_rate;
    int32_t copyright;
    int32_t original_copy;
    int32_t protection_bit;
    int32_t layer; /* 3 Layer I, 2 Layer II, 1 Layer III */
    int32_t mode;
    int32_t mode_extension;
    int32_t emphasis;
    int32_t padding_bit;
    int32_t private_bit;
} AudioStreamInfo2;

typedef struct AudioStreamInfo {
    int32_t format; /* 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5 */
    int32_t layer;
    int32_t channels;
    int32_t bitrate;
    int32_t sampling_rate;
    int32_t padding_bit;
    int32_t private_bit;
    int32_t mode;
    int32_t mode_extension;
    int32_t copyright;
    int32_t original_copy;
    int32_t emphasis;
    int32_t reserved;
} AudioStreamInfo;

typedef struct VersionInfo {
    int32_t version_number;
    int32_t revision_number;
    const char* build_date;
    const char* build_tag;
} VersionInfo;

/* Parsed frame header, handed to the user callback. */
struct FrameHeader {
    uint8_t id;
    uint8_t layer;
    uint8_t protection_bit;
    uint8_t bitrate_index;
    uint8_t sampling_frequency;
    uint8_t padding_bit;
    uint8_t private_bit;
    uint8_t mode;
    uint8_t mode_extension;
    uint8_t copyright;
    uint8_t original_copy;
    uint8_t emphasis;
    int32_t version_id;
    int32_t bound;
    int32_t reserved;
    int32_t frame_length;
    int32_t side_info_length;
    int32_t frames_decoded;
    uint32_t fixed_header;
};

struct LayerIData {
    int32_t allocation[2][32];
    int32_t scalefactor[2][32];
    float sample[2][32]; /* after output: the block's 16-bit values from the start */
};

struct LayerIIData {
    int32_t allocation[2][32];
    int32_t scfsi[2][32];
    int32_t scalefactor[3][2][32];
    float sample[3][2][32]; /* after output: the granule's 16-bit values from the start */
};

struct SideInfo {
    int32_t main_data_begin;
    int32_t private_bits;
    int32_t scfsi[2][4];
    int32_t part2_3_length[2][2];
    int32_t big_values[2][2];
    int32_t global_gain[2][2];
    int32_t scalefac_compress[2][2];
    int32_t window_switching_flag[2][2];
    int32_t block_type[2][2];
    int32_t mixed_block_flag[2][2];
    int32_t table_select[2][2][3];
    int32_t subblock_gain[2][2][3];
    int32_t region0_count[2][2];
    int32_t region1_count[2][2];
    int32_t preflag[2][2];
    int32_t scalefac_scale[2][2];
    int32_t count1table_select[2][2];
    int32_t scalefac[2][2][64];
};

/* Stream lifecycle. */
ZAU_API int32_t ZAU_CALL zauCreateAudioStream(AudioStream** out, AudioSource* source);
ZAU_API int32_t ZAU_CALL zauDestroyAudioStream(AudioStream* stream);
ZAU_API int32_t ZAU_CALL zauConnectAudioStream(AudioStream* stream);
ZAU_API int32_t ZAU_CALL zauDisconnectAudioStream(AudioStream* stream);
ZAU_API int32_t ZAU_CALL zauSetActiveAudioLayer(AudioStream* stream, int32_t stream_id);

/* Frame retrieval. */
ZAU_API int32_t ZAU_CALL zauGetNextAudioFrame(AudioStream* stream, AudioFrame** frame);
ZAU_API int32_t ZAU_CALL zauGetNextAudioFrameEdit(AudioStream* stream, AudioFrame** frame);
ZAU_API int32_t ZAU_CALL zauGetNextAudioFrameBin(AudioStream* stream, AudioFrame** frame);

/* Stream information. */
ZAU_API int32_t ZAU_CALL zauGetAudioStreamInfo(AudioStream* stream, AudioStreamInfo* info);
ZAU_API int32_t ZAU_CALL zauGetAudioStreamInfo2(AudioStream* stream, AudioStreamInfo2* info);
ZAU_API int32_t ZAU_CALL zauTestAudioStream(AudioStream* stream, StreamList* list);
ZAU_API int32_t ZAU_CALL zauGetActiveAudioLayer(AudioStream* stream, int32_t* stream_id);

/* Positioning. */
ZAU_API int32_t ZAU_CALL zauSetRateAudioPosition(AudioStream* stream, RatePosition position);
ZAU_API int32_t ZAU_CALL zauSetRateAudioPositionEdit(AudioStream* stream, RatePosition position);
ZAU_API int32_t ZAU_CALL zauGetRateAudioPosition(AudioStream* stream, RatePosition* position);
ZAU_API int32_t ZAU_CALL zauSetTimeAudioPosition(AudioStream* stream, double seconds);
ZAU_API int32_t ZAU_CALL zauGetTimeAudioPosition(AudioStream* stream, double* seconds);
ZAU_API int32_t ZAU_CALL zauGetTimeAudioPositionEdit(AudioStream* stream, double* seconds);
ZAU_API int32_t ZAU_CALL zauSetAbsAudioPosition(AudioStream* stream, AbsPosition position);
ZAU_API int32_t ZAU_CALL zauGetAbsAudioPosition(AudioStream* stream, AbsPosition* position);

/* Frame records. */
ZAU_API int32_t ZAU_CALL zauCreateAudioFrame(AudioFrame** out);
ZAU_API int32_t ZAU_CALL zauCopyAudioFrame(const AudioFrame* source, AudioFrame* destination);
ZAU_API int32_t ZAU_CALL zauDestroyAudioFrame(AudioFrame* frame);

/* Settings, user callback, version. */
ZAU_API int32_t ZAU_CALL zauSetAudioSP_DynRangeCompression(AudioStream* stream, int32_t value);
ZAU_API int32_t ZAU_CALL zauGetAudioSP_DynRangeCompression(AudioStream* stream, int32_t* value);
ZAU_API int32_t ZAU_CALL zauSetAudioSP_System(AudioStream* stream, int32_t value);
ZAU_API int32_t ZAU_CALL zauGetAudioSP_System(AudioStream* stream, int32_t* value);
ZAU_API int32_t ZAU_CALL zauSetAudioSP_PseudoSurround(AudioStream* stream, int32_t value);
ZAU_API int32_t ZAU_CALL zauGetAudioSP_PseudoSurround(AudioStream* stream, int32_t* value);
ZAU_API int32_t ZAU_CALL zauSetAudioSP_SurroundType(AudioStream* stream, int32_t value);
ZAU_API int32_t ZAU_CALL zauGetAudioSP_SurroundType(AudioStream* stream, int32_t* value);
ZAU_API int32_t ZAU_CALL zauSetUserAudioCallback(AudioStream* stream, UserCallback callback, intptr_t user_data);
ZAU_API int32_t ZAU_CALL zauGetAudioLibraryVersion(const VersionInfo** out);

/* Sample-rate conversion. */
ZAU_API int32_t ZAU_CALL zauInitAudioFrameConversion(AudioStream* stream, int32_t target_rate);
ZAU_API int32_t ZAU_CALL zauConvertAudioFrame(AudioStream* stream, AudioFrame* frame);

#ifdef __cplusplus
}
#endif

#endif /* ZAUAM6_H */
