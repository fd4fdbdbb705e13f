/*
 * zausource: AudioSource implementations for hosts of zauam6.
 *
 * A ZauSource owns an AudioSource record whose slots it serves; hand zausource_audio(source)
 * to zauCreateAudioStream and keep the ZauSource alive until the stream is destroyed. A source
 * serves one stream at a time, on one thread at a time.
 *
 * Three kinds:
 * - memory: a copy of an elementary MPEG audio stream in memory: every byte, or with
 *   ZAUSOURCE_MEMORY_STRIP_TAGS the audio between the tags as the file source delivers it;
 * - file: an elementary MPEG audio file; it delivers the audio bytes only, without the ID3v2
 *   tags at the start and the ID3v1, APEv2 and appended ID3v2 tags at the end;
 * - container (native builds with libavformat): the MPEG audio streams of a program stream,
 *   transport stream or any other container that libavformat opens.
 *
 * Elementary sources (memory, file): one stream, id 0x1C0. A RatePosition and an AbsPosition
 * hold the byte offset in the audio data as a little-endian 64-bit integer (the AbsPosition's
 * last 4 bytes are zero). Time positions come from an exact frame index once
 * zausource_scan_frames has built one; before that, for a file with a Xing/Info or VBRI
 * table of contents, from that table; otherwise from the bit rate that the library sets as property 12
 * (a file source falls back to the bit rate of its first frame while that property is 0).
 * After every repositioning a file source stores the time of the new position with the first
 * bytes it delivers, so that frame times continue from there; the memory source stores none.
 *
 * Container sources: the stream list holds every audio stream; MPEG audio streams have type 2
 * and, as id, the PES stream id where the container has one (program streams), else 0x1C0 + n
 * for the n-th MPEG audio stream; other audio streams have type 3. Property 9 selects the MPEG
 * audio stream that read delivers. Each read delivers one packet of that stream and stores its
 * presentation time (seconds since the container's start) with the bytes. RatePosition and
 * AbsPosition hold the byte position in the container of the packet that holds the position
 * (little-endian 64-bit); time positioning seeks through libavformat to the frame that holds
 * the time.
 */
#ifndef ZAUSOURCE_H
#define ZAUSOURCE_H

#include <stddef.h>
#include <stdint.h>

#include "zauam6.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZauSource ZauSource;

enum { ZAUSOURCE_DEFAULT_CHUNK = 32768 };

/* Why an open failed, or what went wrong while a source was read. */
enum {
    ZAUSOURCE_OK = 0,
    ZAUSOURCE_ERR_OPEN = 1,          /* the file cannot be opened (the message says why) */
    ZAUSOURCE_ERR_NOT_A_FILE = 2,    /* a directory, or not a regular file */
    ZAUSOURCE_ERR_READ = 3,          /* reading failed */
    ZAUSOURCE_ERR_EMPTY = 4,         /* no bytes beside the tags */
    ZAUSOURCE_ERR_NO_AUDIO = 5,      /* neither MPEG audio nor a container with audio */
    ZAUSOURCE_ERR_CONTAINER = 6,     /* libavformat cannot open or read the container */
    ZAUSOURCE_ERR_NO_CONTAINERS = 7, /* built without the container source */
    ZAUSOURCE_ERR_NO_MEMORY = 8,
    ZAUSOURCE_ERR_CONTAINER_INPUT = 9, /* a container, which the reader does not take */
    ZAUSOURCE_ERR_UNSUPPORTED = 10     /* only frames the decoder refuses (MPEG-2.5) */
};

typedef struct ZauSourceError {
    int32_t code;      /* ZAUSOURCE_* */
    char message[256]; /* one line, zero-terminated, without the file name */
} ZauSourceError;

/* Stream types of the stream list besides ZAU_STREAM_TYPE_AUDIO (2, MPEG audio). */
enum { ZAUSOURCE_STREAM_TYPE_OTHER_AUDIO = 3 };

typedef struct ZauSourceStreamInfo {
    int32_t stream_id;
    int32_t type;          /* 2 MPEG audio, 3 other audio */
    int32_t channels;      /* 0 when unknown */
    int32_t sampling_rate; /* Hz, 0 when unknown */
    int32_t bit_rate;      /* bit/s, 0 when unknown */
    int32_t reserved;
    double duration; /* seconds, 0 when unknown */
    char codec[32];  /* short codec name, e.g. "mp2" */
} ZauSourceStreamInfo;

/* The encoder's info frame (Xing/Info or VBRI) at the start of an elementary Layer III stream;
   delay and padding come from LAME's extension of Xing/Info only. */
typedef struct ZauSourceEncoderInfo {
    int32_t info_frame;      /* 1 when the first frame is an info frame (it carries no audio) */
    int32_t frames;          /* audio frames after it, as the info frame counts them; 0 unknown */
    int32_t encoder_delay;   /* samples the encoder put before the audio; -1 unknown */
    int32_t encoder_padding; /* samples it put after the audio; -1 unknown */
    int32_t samples_per_frame;
    int32_t sampling_rate;
    char encoder[12]; /* e.g. "LAME3.100"; empty when unknown */
} ZauSourceEncoderInfo;

/* The frames of an elementary stream, counted by walking their headers. */
typedef struct ZauSourceFrameScan {
    int64_t frames; /* complete frames, an info frame included */
    int32_t samples_per_frame;
    int32_t sampling_rate;
    int32_t truncated; /* 1 when the data ends inside a frame */
    int32_t reserved;
} ZauSourceFrameScan;

/* A flag of zausource_memory_open's chunk_size: deliver only the audio between the tags, as
   the file source does (without it the memory source delivers every byte). */
enum { ZAUSOURCE_MEMORY_STRIP_TAGS = 0x40000000 };

/* A source over a copy of size bytes at data, delivered in reads of at most chunk_size bytes
   (0 takes the default 32768; larger values are limited to 32768). A chunk_size of 0 or more
   may carry ZAUSOURCE_MEMORY_STRIP_TAGS. One elementary stream, id 0x1C0. Null when memory is
   exhausted. */
ZauSource* zausource_memory_open(const void* data, size_t size, int32_t chunk_size);

/* A source over an elementary MPEG audio file, whatever its name. Null on failure, with the
   reason in *error (error may be null). */
ZauSource* zausource_file_open(const char* path, ZauSourceError* error);

/* A source over a container that libavformat opens. Null on failure (ZAUSOURCE_ERR_NO_CONTAINERS
   in builds without libavformat, or when the container module cannot be loaded: the message
   says why). */
ZauSource* zausource_container_open(const char* path, ZauSourceError* error);

/* Whether libavformat's own log lines reach standard error while containers are opened and
   read (they do unless this is called; libavformat's log level is the process's). zausource
   reports every failure through ZauSourceError anyway. Applies to the containers opened
   afterwards; loads nothing. */
void zausource_set_container_log(int enabled);

/* The file source when the file holds an elementary MPEG audio stream (found by its frame
   headers), else the container source; ZAUSOURCE_ERR_EMPTY and ZAUSOURCE_ERR_NO_AUDIO when
   neither fits, ZAUSOURCE_ERR_NO_CONTAINERS when the data does not start with frames and the
   container module cannot be loaded to tell. */
ZauSource* zausource_open(const char* path, ZauSourceError* error);

/* The slot record to hand to zauCreateAudioStream. */
AudioSource* zausource_audio(ZauSource* source);

void zausource_close(ZauSource* source);

/* The first failure met while the source was read: its code (0 for none), and the record
   filled when error is not null. */
int32_t zausource_last_error(const ZauSource* source, ZauSourceError* error);

/* "MPEG audio" for elementary sources, libavformat's name of the format for containers. */
const char* zausource_format_name(const ZauSource* source);

/* The entries of the stream list, described. zausource_stream_info returns 0, or -7 for an
   index out of range or a null record. */
int32_t zausource_stream_count(const ZauSource* source);
int32_t zausource_stream_info(const ZauSource* source, int32_t index, ZauSourceStreamInfo* info);

/* Bytes consumed so far and in total (of the file, or of the container). */
void zausource_progress(const ZauSource* source, int64_t* position, int64_t* size);

/* The encoder info frame of an elementary stream: 0 with info->info_frame 1 when there is one,
   0 with info->info_frame 0 when there is none; -3 for containers, -7 for null. */
int32_t zausource_encoder_info(ZauSource* source, ZauSourceEncoderInfo* info);

/* The info frame in full, in any of its forms: LAME's Xing/Info (with its extension) or
   Fraunhofer's VBRI. */
enum { ZAUSOURCE_INFO_NONE = 0, ZAUSOURCE_INFO_XING = 1, ZAUSOURCE_INFO_INFO = 2, ZAUSOURCE_INFO_VBRI = 3 };

typedef struct ZauSourceInfoFrame {
    int32_t kind;             /* ZAUSOURCE_INFO_* */
    int32_t frames;           /* audio frames after the info frame; 0 unknown */
    int64_t bytes;            /* bytes from the info frame on; 0 unknown */
    int32_t has_toc;          /* 1 when its table of contents places times */
    int32_t toc_entries;      /* VBRI: entries of its table */
    int32_t frames_per_entry; /* VBRI: frames per entry */
    int32_t vbri_version;
    int32_t vbri_delay;      /* VBRI's delay field, as it stands */
    int32_t has_lame_tag;    /* 1 when LAME's extension follows the Xing/Info fields */
    int32_t encoder_delay;   /* LAME's extension: samples before the audio; -1 unknown */
    int32_t encoder_padding; /* and after it; -1 unknown */
    int32_t has_track_gain;  /* LAME's extension: ReplayGain of the track (radio) */
    int32_t has_album_gain;  /* and of the album (audiophile) */
    double track_gain_db;
    double album_gain_db;
    double peak;      /* peak amplitude, 1.0 full scale; 0 when not measured */
    char encoder[12]; /* LAME's encoder string, e.g. "LAME3.100"; empty when none */
} ZauSourceInfoFrame;

/* 0 with info->kind ZAUSOURCE_INFO_NONE when the stream has no info frame; -3 for containers,
   -7 for null, -1 when reading fails. */
int32_t zausource_info_frame(ZauSource* source, ZauSourceInfoFrame* info);

/* The metadata tags. Elementary sources: the ID3v2 tags at the start and the APE, ID3v1 and
   appended ID3v2 tags at the end, merged (ID3v2 first, then APE, then ID3v1: a key that an
   earlier tag gives is not taken from a later one); their contents need a build with TagLib
   (zausource_tags says whether this one has it). Containers: libavformat's metadata of the
   container. Keys are TagLib's property names in capitals: "TITLE", "ARTIST", "ALBUM",
   "TRACKNUMBER", "DATE", "COMMENT", "GENRE" and others; a key with several values has one
   entry each. The strings belong to the caller's records: nothing to free. */
enum {
    ZAUSOURCE_TAG_ID3V1 = 1,
    ZAUSOURCE_TAG_ID3V2 = 2,
    ZAUSOURCE_TAG_APEV1 = 4,
    ZAUSOURCE_TAG_APEV2 = 8,
    ZAUSOURCE_TAG_CONTAINER = 16
};
enum { ZAUSOURCE_TAG_KEY_BYTES = 48, ZAUSOURCE_TAG_VALUE_BYTES = 1024, ZAUSOURCE_MAX_TAG_ENTRIES = 128 };

typedef struct ZauSourceTags {
    int32_t count;         /* entries, at most ZAUSOURCE_MAX_TAG_ENTRIES */
    int32_t kinds;         /* ZAUSOURCE_TAG_* bits of the tags found */
    int32_t id3v2_version; /* major version of the first ID3v2 tag (2, 3 or 4); 0 for none */
    int32_t readable;      /* 1 when the contents were read, 0 when the tags were only found */
} ZauSourceTags;

typedef struct ZauSourceTag {
    char key[ZAUSOURCE_TAG_KEY_BYTES];     /* ASCII, zero-terminated */
    char value[ZAUSOURCE_TAG_VALUE_BYTES]; /* UTF-8, zero-terminated; a longer value is cut
                                               at a character boundary */
} ZauSourceTag;

/* Reads the tags (once; later calls answer from memory). 0, -7 for null, -1 when reading
   fails. */
int32_t zausource_tags(ZauSource* source, ZauSourceTags* tags);

/* Entry index (0 to count - 1) of the tags: 0, or -7 for an index out of range or null. */
int32_t zausource_tag(ZauSource* source, int32_t index, ZauSourceTag* tag);

/* Walks the frame headers of an elementary stream once (without moving the read position) and
   keeps the frame index, which makes later time positions exact to the frame. 0 and the
   counts; -3 for containers, -7 for null; -1 when reading fails. */
int32_t zausource_scan_frames(ZauSource* source, ZauSourceFrameScan* scan);

/*
 * The reader: decoded samples pulled from an elementary MPEG audio stream (a file, memory,
 * standard input or a pipe), interleaved 16-bit, in any amount.
 *
 * - Every frame is decoded. An info frame (Xing/Info/VBRI) met after audio starts a new track,
 *   and so does a change of format; by default each track is gapless: its info frame is not
 *   decoded, its encoder delay and padding are dropped, and its frames are decoded as if it
 *   stood alone, so that joined files give the samples of each in turn.
 * - Damage is passed over: bytes that hold no frame, a lone frame header of another format
 *   (taken as a new format only when the next frame confirms it), MPEG-2.5 frames, and a frame
 *   that the end of the data cuts. Each damaged region is reported as an event.
 * - The output has the format of the first track; later tracks of another sampling rate or
 *   channel count are converted to it (the rate through libsoxr in builds that have it, else by
 *   linear interpolation; mono to both channels, stereo to their mean), and the change is
 *   reported as an event.
 * - Files and memory can seek to any output sample; streams only read forward.
 * A reader serves one thread at a time.
 */
typedef struct ZauReader ZauReader;

/* Open flags. */
enum {
    ZAUREADER_NO_GAPLESS = 1 /* info frames decoded as audio, encoder delay and padding kept */
};

/* Event kinds: damage (1-5, 8), and what is not damage (6, 7). */
enum {
    ZAUREADER_EVENT_SKIPPED = 1,       /* bytes that hold no frame were skipped */
    ZAUREADER_EVENT_FALSE_FRAME = 2,   /* a lone header of another format, skipped up to the next frame */
    ZAUREADER_EVENT_UNSUPPORTED = 3,   /* MPEG-2.5 frames were skipped */
    ZAUREADER_EVENT_CUT = 4,           /* the data ends inside a frame, which was dropped */
    ZAUREADER_EVENT_DECODE_FAILED = 5, /* the decoder gave nothing for frames: it refused them, or
                                           damaged data made it read on over them */
    ZAUREADER_EVENT_REPAIRED = 8,      /* a damaged frame header, rebuilt from the frame before
                                           (the next frame starts where it ends); decoded */
    ZAUREADER_EVENT_FORMAT_CHANGE = 6, /* the frames from here on have another rate or channel count */
    ZAUREADER_EVENT_TRACK = 7          /* a new track starts here */
};

typedef struct ZauReaderEvent {
    int32_t kind;          /* ZAUREADER_EVENT_* */
    int32_t track;         /* the track it lies in, from 0 */
    int64_t offset;        /* byte offset in the file, the memory or the stream */
    int64_t bytes;         /* damage: bytes skipped */
    int64_t frames_lost;   /* damage: frames lost, estimated from the frame length there */
    int64_t position;      /* output sample position (per channel) where it lies: the samples
                               before it come from the frames before it */
    int32_t sampling_rate; /* format change, track: the new frames' format */
    int32_t channels;
} ZauReaderEvent;

typedef struct ZauReaderTrack {
    int64_t offset;        /* byte offset of its first frame in the file or the memory */
    int64_t frames;        /* frames decoded (with gapless playback: audio frames only) */
    int64_t samples;       /* output samples per channel it gives (at the output's rate) */
    int32_t sampling_rate; /* its own format */
    int32_t channels;
    int32_t layer;           /* 1, 2, 3 */
    int32_t version;         /* 0 MPEG-1, 1 MPEG-2 */
    int32_t bitrate;         /* bit/s of its first frame */
    int32_t has_info;        /* 1 when it starts with an info frame */
    int32_t encoder_delay;   /* -1 unknown */
    int32_t encoder_padding; /* -1 unknown */
    int32_t reserved;
} ZauReaderTrack;

typedef struct ZauReaderScan {
    int64_t samples; /* output samples per channel of every track */
    int64_t frames;  /* frames decoded */
    int64_t bytes;   /* bytes of the frames decoded */
    int32_t tracks;
    int32_t damaged; /* damaged regions */
    int64_t frames_lost;
} ZauReaderScan;

/* A reader over the file at path; "-" reads standard input; a FIFO or a device is read as a
   stream. Null on failure, with the reason in *error (ZAUSOURCE_ERR_CONTAINER_INPUT for a
   container, ZAUSOURCE_ERR_UNSUPPORTED for MPEG-2.5 only). */
ZauReader* zausource_reader_open(const char* path, int32_t flags, ZauSourceError* error);
/* A reader over a copy of size bytes at data (tags included). */
ZauReader* zausource_reader_open_memory(const void* data, size_t size, int32_t flags, ZauSourceError* error);
void zausource_reader_close(ZauReader* reader);

/* The output's format. */
int32_t zausource_reader_format(const ZauReader* reader, int32_t* sampling_rate, int32_t* channels);
/* Converts the output to rate (1..48000 Hz), and the tracks of another rate with it, by the
   resampler (ZAUREADER_RESAMPLER_BEST: libsoxr where the build has it, band-limited; _LINEAR:
   linear interpolation, which folds back what lies above the new Nyquist frequency); before the
   first read or seek only (-7 otherwise, or for a rate or resampler out of range). */
enum { ZAUREADER_RESAMPLER_BEST = 0, ZAUREADER_RESAMPLER_LINEAR = 1 };
int32_t zausource_reader_set_rate(ZauReader* reader, int32_t rate, int32_t resampler);
/* Reads count samples per channel into samples (count times channels values), or
   ZAUREADER_MAX_READ when count is larger: how many were read, fewer only at the end, 0 there,
   or a negative ZAU_* code (-7 for a null argument or a negative count, -1 when reading the
   input failed: zausource_reader_last_error says why). */
enum { ZAUREADER_MAX_READ = 1 << 20 };
int64_t zausource_reader_read(ZauReader* reader, int16_t* samples, int64_t count);
/* Moves to output sample position (per channel, from 0): exact to the sample (what decoding from
   the start gives from there; near damage, what the frames there decode to). Streams move only
   forward (decoding what lies between); back, they answer -3. A position beyond the end moves
   to the end. */
int32_t zausource_reader_seek(ZauReader* reader, int64_t position);
int64_t zausource_reader_tell(const ZauReader* reader);
int32_t zausource_reader_seekable(const ZauReader* reader);
/* Walks every frame header once (no decoding, the read position stays): the totals, and the
   tracks for zausource_reader_track. -3 for streams. */
int32_t zausource_reader_scan(ZauReader* reader, ZauReaderScan* scan);
/* Track index (from 0) after a scan; -7 out of range. */
int32_t zausource_reader_track(const ZauReader* reader, int32_t index, ZauReaderTrack* track);
/* The oldest event not yet taken: 1 and the record, or 0 when there is none. An event is given
   once the frames before it are decoded, so its position is known; a seek drops those not taken. */
int32_t zausource_reader_next_event(ZauReader* reader, ZauReaderEvent* event);
/* Bytes read so far and in all (-1 for a stream). */
void zausource_reader_progress(const ZauReader* reader, int64_t* position, int64_t* size);
int32_t zausource_reader_last_error(const ZauReader* reader, ZauSourceError* error);

#ifdef __cplusplus
}
#endif

#endif /* ZAUSOURCE_H */
