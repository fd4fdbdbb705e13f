/*
 * zausource: AudioSource implementations for hosts of zauam6.
 *
 * A ZauSource owns an AudioSource record whose slots it serves; hand zausource_audio(source)
 * to zauCreateAudioStream and keep the ZauSource alive until the stream is destroyed.
 *
 * Positions: a RatePosition and an AbsPosition hold the absolute byte offset of the audio data
 * as a little-endian 64-bit integer (the AbsPosition's last 4 bytes are zero). Time positions
 * are derived from the bit rate that the library sets as property 12.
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

/* A source over a copy of size bytes at data, delivered in reads of at most chunk_size bytes
   (0 takes the default 32768; larger values are limited to 32768). One elementary stream,
   id 0x1C0. Null when memory is exhausted. */
ZauSource *zausource_memory_open(const void *data, size_t size, int32_t chunk_size);

/* The slot record to hand to zauCreateAudioStream. */
AudioSource *zausource_audio(ZauSource *source);

void zausource_close(ZauSource *source);

#ifdef __cplusplus
}
#endif

#endif /* ZAUSOURCE_H */
