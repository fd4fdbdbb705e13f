/*
 * A minimal Windows host of zauam6.dll: it serves the library an AudioSource of its own over a
 * stdio file (one elementary MPEG audio stream) and writes the decoded frames to a 16-bit PCM
 * WAV file.
 *
 *   host INPUT.mp3 OUTPUT.wav
 *
 * Exit status 0 when the whole stream was decoded (the library ended with end of data).
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "zauam6.h"

enum { STREAM_ID = ZAU_STREAM_ID_FIRST_AUDIO, WAV_HEADER_BYTES = 44 };

/* The slot record comes first, so that a slot turns the AudioSource address it receives back
   into its FileSource. */
typedef struct FileSource {
    AudioSource slots;
    FILE* file;
    int64_t next_offset;  /* file offset of the next byte to deliver */
    int64_t chunk_offset; /* file offset of the bytes the last read delivered */
} FileSource;

static FileSource* file_source(AudioSource* source) { return (FileSource*)source; }

/* Positions are the file offset as a little-endian 64-bit number. */
static void encode_offset(int64_t offset, uint8_t bytes[8]) {
    uint64_t value = (uint64_t)offset;
    int i;
    for (i = 0; i < 8; ++i, value >>= 8) bytes[i] = (uint8_t)value;
}

static int64_t decode_offset(const uint8_t bytes[8]) {
    uint64_t value = 0;
    int i;
    for (i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return (int64_t)value;
}

static int32_t ZAU_CALL source_read(AudioSource* source, intptr_t handle, InputWindow* window, int32_t* count) {
    FileSource* self = file_source(source);
    size_t got = fread(window->data_start, 1, (size_t)*count, self->file);
    (void)handle;
    self->chunk_offset = self->next_offset;
    self->next_offset += (int64_t)got;
    *count = (int32_t)got; /* 0 at the end of the file: the library ends with end of data */
    return 0;
}

static int32_t ZAU_CALL source_get_stream_list(AudioSource* source, StreamList* list) {
    (void)source;
    list->kind = ZAU_STREAM_KIND_MPEG_AUDIO;
    list->filled = 1;
    if (list->capacity > 0 && list->entries) {
        list->entries[0].stream_id = STREAM_ID;
        list->entries[0].source_own = 0;
        list->entries[0].type = ZAU_STREAM_TYPE_AUDIO;
    }
    return 0;
}

/* offset: where the library stands, counted from the first byte of the last read. */
static int32_t ZAU_CALL source_get_rate_position(AudioSource* source, intptr_t handle, int32_t offset, RatePosition* out) {
    (void)handle;
    if (!out) return ZAU_ERR_INVALID_ARGUMENT;
    encode_offset(file_source(source)->chunk_offset + offset, out->bytes);
    return 0;
}

static int32_t ZAU_CALL source_set_rate_position(AudioSource* source, intptr_t handle, const RatePosition* position) {
    FileSource* self = file_source(source);
    int64_t offset;
    (void)handle;
    if (!position) return ZAU_ERR_INVALID_ARGUMENT;
    offset = decode_offset(position->bytes);
    if (offset < 0 || _fseeki64(self->file, offset, SEEK_SET) != 0) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    self->next_offset = offset;
    self->chunk_offset = offset;
    return 0;
}

static int32_t ZAU_CALL source_get_property(AudioSource* source, intptr_t handle, int32_t property, int32_t* value) {
    (void)source;
    (void)handle;
    if (!value || property != ZAU_PROPERTY_ACTIVE_STREAM) return ZAU_ERR_INVALID_ARGUMENT;
    *value = STREAM_ID;
    return 0;
}

/* The library announces the active stream and, before time queries, the bit rate; this source
   has one stream and keeps no time, so it only checks the id. */
static int32_t ZAU_CALL source_set_property(AudioSource* source, intptr_t handle, int32_t property, int32_t* value) {
    (void)source;
    (void)handle;
    if (!value) return ZAU_ERR_INVALID_ARGUMENT;
    if (property == ZAU_PROPERTY_ACTIVE_STREAM) return *value == STREAM_ID ? 0 : ZAU_ERR_INVALID_ARGUMENT;
    return property == ZAU_PROPERTY_BITRATE ? 0 : ZAU_ERR_INVALID_ARGUMENT;
}

static int32_t ZAU_CALL source_connect(AudioSource* source, intptr_t* handle, int32_t operation) {
    if (!handle) return ZAU_ERR_INVALID_ARGUMENT;
    if (operation == ZAU_CONNECT) *handle = (intptr_t)source;
    return operation == ZAU_CONNECT || operation == ZAU_DISCONNECT ? 0 : ZAU_ERR_INVALID_ARGUMENT;
}

/* Slots left empty (absolute and time positions) are reported by the library as not offered. */
static void file_source_init(FileSource* self, FILE* file) {
    memset(self, 0, sizeof *self);
    self->file = file;
    self->slots.read = source_read;
    self->slots.get_stream_list = source_get_stream_list;
    self->slots.get_rate_position = source_get_rate_position;
    self->slots.set_rate_position = source_set_rate_position;
    self->slots.get_property = source_get_property;
    self->slots.set_property = source_set_property;
    self->slots.connect = source_connect;
}

static void put_le(uint8_t* at, uint32_t value, int bytes) {
    int i;
    for (i = 0; i < bytes; ++i, value >>= 8) at[i] = (uint8_t)value;
}

static int write_wav_header(FILE* out, int32_t channels, int32_t rate, uint32_t data_bytes) {
    uint8_t h[WAV_HEADER_BYTES];
    memcpy(h, "RIFF", 4);
    put_le(h + 4, 36 + data_bytes, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 1, 2); /* PCM */
    put_le(h + 22, (uint32_t)channels, 2);
    put_le(h + 24, (uint32_t)rate, 4);
    put_le(h + 28, (uint32_t)(rate * channels * 2), 4);
    put_le(h + 32, (uint32_t)(channels * 2), 2);
    put_le(h + 34, 16, 2);
    memcpy(h + 36, "data", 4);
    put_le(h + 40, data_bytes, 4);
    return fseek(out, 0, SEEK_SET) == 0 && fwrite(h, 1, sizeof h, out) == sizeof h;
}

int main(int argc, char** argv) {
    FILE *in, *out;
    FileSource source;
    AudioStream* stream = NULL;
    AudioFrame* frame = NULL;
    int32_t result, channels = 0, rate = 0, frames = 0;
    uint32_t data_bytes = 0;
    int ok;

    if (argc != 3) {
        fprintf(stderr, "usage: %s INPUT OUTPUT.wav\n", argv[0]);
        return 2;
    }
    in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    out = fopen(argv[2], "wb");
    if (!out) {
        fprintf(stderr, "cannot create %s\n", argv[2]);
        fclose(in);
        return 1;
    }

    file_source_init(&source, in);
    result = zauCreateAudioStream(&stream, &source.slots);
    ok = result == 0 && write_wav_header(out, 0, 0, 0);
    /* The WAV file takes the format of the first frame; every frame's samples are written. */
    while (ok && (result = zauGetNextAudioFrame(stream, &frame)) == 0) {
        size_t values = (size_t)frame->sample_count * (size_t)frame->nch;
        if (frames++ == 0) {
            channels = frame->nch;
            rate = frame->sampling_rate;
        }
        /* x86 is little-endian, as WAV samples are. */
        ok = fwrite(frame->pcm, sizeof frame->pcm[0], values, out) == values;
        data_bytes += (uint32_t)(values * sizeof frame->pcm[0]);
    }
    if (stream) zauDestroyAudioStream(stream);
    ok = ok && result == ZAU_ERR_END_OF_DATA && write_wav_header(out, channels, rate, data_bytes);
    ok = fclose(out) == 0 && ok;
    fclose(in);

    if (!ok) {
        fprintf(stderr, "decoding %s failed (result %d)\n", argv[1], (int)result);
        return 1;
    }
    printf("%d frames, %d channels, %d Hz, %u samples per channel\n", (int)frames, (int)channels, (int)rate,
           (unsigned)(channels ? data_bytes / 2 / (uint32_t)channels : 0));
    return 0;
}
