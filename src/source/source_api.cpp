// The C interface of zausource.
#include <cstring>
#include <new>
#include <string>

#include "source/audio_tags.h"
#include "source/byte_source.h"
#include "source/container_source.h"
#include "source/file_open.h"
#include "source/file_run.h"
#include "source/tag_list.h"

namespace zau {
namespace {

// What open_file hands back. A null source means the open failed and the error record is already
// filled. The size counts the whole file, so zausource_open can tell an empty file from one of
// tags alone: a lone 128-byte ID3v1 tag gives file_size 128 beside a source of size 0.
struct Opened {
    std::unique_ptr<ByteSource> source;
    int64_t file_size = 0;
};

// The file source: the audio between the tags, inspected for its first frames.
Opened open_file(const char* path, ZauSourceError* error) {
    Opened opened;
    int64_t begin = 0;
    std::unique_ptr<ByteRun> run = open_audio_run(path, error, &opened.file_size, &begin);
    if (!run) return opened;
    auto source = std::make_unique<ByteSource>(std::move(run), ZAUSOURCE_DEFAULT_CHUNK, ByteSource::Kind::File);
    // The failure text belongs to the source, so it is read before the return destroys it;
    // opened.source is still null then, which marks the failure.
    if (!source->inspect()) {
        set_error(error, ZAUSOURCE_ERR_READ, "read error: " + source->read_failure());
        return opened;
    }
    // Runs at the first request for tags, perhaps long after this call, so it keeps its own copy
    // of the path and opens the file again by name.
    source->tag_loader = [file_path = std::string(path)](TagSet* set) { return read_file_tags(file_path, set); };
    opened.source = std::move(source);
    return opened;
}

// On failure the error record is filled and the result is null; on success the record is left
// alone. Builds without container support always fail here, with a code that callers test for.
std::unique_ptr<ZauSource> open_container(const char* path, bool require_audio, ZauSourceError* error) {
#ifdef ZAU_HAVE_CONTAINER_SOURCE
    int32_t code = ZAUSOURCE_OK;
    std::string message;
    std::unique_ptr<ZauSource> source = open_container_source(path, require_audio, &code, &message);
    if (!source) set_error(error, code, message);
    return source;
#else
    (void)path;
    (void)require_audio;
    set_error(error, ZAUSOURCE_ERR_NO_CONTAINERS, "built without container support");
    return nullptr;
#endif
}

template <typename Open>
ZauSource* guarded_open(const char* path, ZauSourceError* error, Open open) {
    // Cleared before anything else, since the open functions write the record only on failure and
    // a reused one would still show an old error.
    set_error(error, ZAUSOURCE_OK, "");
    if (!path) {
        set_error(error, ZAUSOURCE_ERR_OPEN, "cannot open: no file name");
        return nullptr;
    }
    try {
        return open();
    } catch (const std::bad_alloc&) {
        set_error(error, ZAUSOURCE_ERR_NO_MEMORY, "out of memory");
        return nullptr;
    }
}

}  // namespace

// The returned run owns the file and covers only the bytes between the tags. Both out parameters
// are written on success only and without a null check, so callers pass real variables.
std::unique_ptr<ByteRun> open_audio_run(const char* path, ZauSourceError* error, int64_t* file_size, int64_t* begin) {
    int32_t code = ZAUSOURCE_OK;
    std::string message;
    std::unique_ptr<FileRun> file = FileRun::open(path, &code, &message);
    if (!file) {
        set_error(error, code, message);
        return nullptr;
    }
    AudioRange range;
    BlockCursor cursor(*file);
    if (!find_audio_range(cursor, &range)) {
        set_error(error, ZAUSOURCE_ERR_READ, "read error: " + file->failure());
        return nullptr;
    }
    *file_size = file->size();
    *begin = range.begin;
    return std::make_unique<SubRun>(std::move(file), range.begin, range.end);
}

// True, with the error filled, when the input opens as a container other than plain MPEG audio, or
// when the container module is unavailable to decide; false leaves the error alone. The container
// opened for the test is closed again on return.
bool refused_as_container(const char* path, ZauSourceError* error) {
    // Kept apart from the caller's record, because failing to open as a container is an acceptable
    // outcome here.
    ZauSourceError container_error{};
    std::unique_ptr<ZauSource> container = open_container(path, true, &container_error);
    if (container && std::strcmp(container->format_name(), "mp3") != 0) {
        set_error(error, ZAUSOURCE_ERR_CONTAINER_INPUT, "a container, not an elementary MPEG audio stream");
        return true;
    }
#ifdef ZAU_HAVE_CONTAINER_SOURCE
    if (container_error.code == ZAUSOURCE_ERR_NO_CONTAINERS) {
        set_error(error, ZAUSOURCE_ERR_NO_CONTAINERS, "no MPEG audio at the start, and " + std::string(container_error.message));
        return true;
    }
#endif
    return false;
}

}  // namespace zau

using namespace zau;

extern "C" {

ZauSource* zausource_file_open(const char* path, ZauSourceError* error) {
    return guarded_open(path, error, [&]() -> ZauSource* { return open_file(path, error).source.release(); });
}

ZauSource* zausource_container_open(const char* path, ZauSourceError* error) {
    return guarded_open(path, error, [&]() -> ZauSource* { return open_container(path, false, error).release(); });
}

// Data that starts with frames is an elementary stream. Frames found further in may be the
// payload of a container's packets, so a container that libavformat recognises with
// confidence (other than its own elementary MPEG audio format) comes first then.
ZauSource* zausource_open(const char* path, ZauSourceError* error) {
    return guarded_open(path, error, [&]() -> ZauSource* {
        Opened file = open_file(path, error);
        if (!file.source) return nullptr;
        if (file.source->has_frames() && file.source->first_frame_offset() == 0) return file.source.release();
        if (file.source->size() == 0) {
            set_error(error, ZAUSOURCE_ERR_EMPTY, file.file_size == 0 ? "empty file" : "no audio data beside the tags");
            return nullptr;
        }
        ZauSourceError container_error{};
        std::unique_ptr<ZauSource> container = open_container(path, true, &container_error);
        if (container && std::strcmp(container->format_name(), "mp3") != 0) return container.release();
#ifdef ZAU_HAVE_CONTAINER_SOURCE
        // Without the container module, data that does not start with frames cannot be told
        // from a container: say why rather than guess.
        if (container_error.code == ZAUSOURCE_ERR_NO_CONTAINERS) {
            // This also refuses data whose first frame lies further in, say at offset 500, since
            // those frames might be a container's payload.
            set_error(error, ZAUSOURCE_ERR_NO_CONTAINERS,
                      "no MPEG audio at the start, and " + std::string(container_error.message));
            return nullptr;
        }
#endif
        // Reached with no container or with one named mp3; against the latter the file source wins
        // as long as it found frames itself.
        if (file.source->has_frames()) return file.source.release();
        if (container) return container.release();
        // Reached only in builds without container support, since the check above returns first in
        // the others.
        if (container_error.code == ZAUSOURCE_ERR_NO_CONTAINERS) {
            set_error(error, ZAUSOURCE_ERR_NO_AUDIO, "no MPEG audio stream found");
        } else if (error) {
            *error = container_error;
        }
        return nullptr;
    });
}

void zausource_set_container_log(int enabled) {
#ifdef ZAU_HAVE_CONTAINER_SOURCE
    set_container_log(enabled != 0);
#else
    (void)enabled;
#endif
}

// Points into the source itself, so it is valid only until zausource_close. The slots find their
// object from this address, so a copy of the record would not work.
AudioSource* zausource_audio(ZauSource* source) { return source ? &source->binding.slots : nullptr; }

void zausource_close(ZauSource* source) { delete source; }

int32_t zausource_last_error(const ZauSource* source, ZauSourceError* error) {
    if (!source) {
        set_error(error, ZAUSOURCE_OK, "");
        return ZAUSOURCE_OK;
    }
    return source->last_error(error);
}

const char* zausource_format_name(const ZauSource* source) { return source ? source->format_name() : ""; }

int32_t zausource_stream_count(const ZauSource* source) { return source ? source->stream_count() : 0; }

int32_t zausource_stream_info(const ZauSource* source, int32_t index, ZauSourceStreamInfo* info) {
    if (!source || !info || !source->stream_info(index, info)) return ZAU_ERR_INVALID_ARGUMENT;
    return 0;
}

// The virtual call gets local variables, so either out pointer may be null; a null source reports
// 0 of 0.
void zausource_progress(const ZauSource* source, int64_t* position, int64_t* size) {
    int64_t p = 0, s = 0;
    if (source) source->progress(&p, &s);
    if (position) *position = p;
    if (size) *size = s;
}

// An allocation failure caught here becomes a return code and is not recorded for
// zausource_last_error, unlike one met while serving a slot.
int32_t zausource_encoder_info(ZauSource* source, ZauSourceEncoderInfo* info) {
    if (!source || !info) return ZAU_ERR_INVALID_ARGUMENT;
    try {
        return source->encoder_info(info);
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
}

int32_t zausource_scan_frames(ZauSource* source, ZauSourceFrameScan* scan) {
    if (!source || !scan) return ZAU_ERR_INVALID_ARGUMENT;
    try {
        return source->scan_frames(scan);
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
}

}  // extern "C"
