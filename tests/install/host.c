/*
 * A host built outside the project against an installed zauam6: it opens the input with
 * zausource, decodes every frame, and prints the library's version, the frame count, the
 * samples per channel and an FNV-1a hash of the PCM. Exit status 0 when the stream was decoded
 * to its end.
 *
 *   host INPUT
 */
#include <stdint.h>
#include <stdio.h>

#include "zauam6.h"
#include "zausource.h"

int main(int argc, char **argv) {
    const VersionInfo *version = NULL;
    ZauSourceError error;
    ZauSource *source;
    AudioStream *stream = NULL;
    AudioFrame *frame = NULL;
    uint64_t hash = 0xcbf29ce484222325ULL;
    long frames = 0, samples = 0;
    int32_t result;

    if (argc != 2) {
        fprintf(stderr, "usage: %s INPUT\n", argv[0]);
        return 2;
    }
    if (zauGetAudioLibraryVersion(&version) != 0) return 1;
    source = zausource_open(argv[1], &error);
    if (!source) {
        fprintf(stderr, "%s: %s\n", argv[1], error.message);
        return 1;
    }
    result = zauCreateAudioStream(&stream, zausource_audio(source));
    while (result == 0 && (result = zauGetNextAudioFrame(stream, &frame)) == 0) {
        const uint8_t *bytes = (const uint8_t *)frame->pcm;
        size_t count = (size_t)frame->sample_count * (size_t)frame->nch * sizeof frame->pcm[0];
        size_t i;
        for (i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
        ++frames;
        samples += frame->sample_count;
    }
    if (stream) zauDestroyAudioStream(stream);
    zausource_close(source);
    if (result != ZAU_ERR_END_OF_DATA) {
        fprintf(stderr, "%s: decoding failed (result %d)\n", argv[1], (int)result);
        return 1;
    }
    printf("zauam6 %d.%d: %ld frames, %ld samples, pcm %016llx\n", (int)version->version_number,
           (int)version->revision_number, frames, samples, (unsigned long long)hash);
    return 0;
}
