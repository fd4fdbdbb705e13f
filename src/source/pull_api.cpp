// The C interface of the reader.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "source/audio_tags.h"
#include "source/file_open.h"
#include "source/frame_walk.h"
#include "source/pull_reader.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// The handle owns its PullReader, so deleting it also ends the decoder, the feed and the input.
struct ZauReader {
    explicit ZauReader(std::unique_ptr<zau::PullReader> r) : reader(std::move(r)) {}
    std::unique_ptr<zau::PullReader> reader;
};

namespace zau {
namespace {

bool gapless_of(int32_t flags) { return (flags & ZAUREADER_NO_GAPLESS) == 0; }

// A handle is made only once open has succeeded; otherwise the reader is freed on return and
// *error holds the reason that open gave.
ZauReader* start(std::unique_ptr<PullReader> reader, ZauSourceError* error) {
    if (!reader->open(error)) return nullptr;
    return new ZauReader(std::move(reader));
}

// input refers to the run's object, not to the unique_ptr. Moving run into the PullReader leaves
// that object in place, so the reference stays valid.
ZauReader* open_run(std::unique_ptr<ByteRun> run, int64_t origin, int32_t flags, ZauSourceError* error) {
    auto input = std::make_unique<RunInput>(*run);
    return start(std::make_unique<PullReader>(std::move(run), std::move(input), origin, gapless_of(flags)), error);
}

// The null run is what makes the reader unseekable, and with origin 0 the offsets count from where
// reading starts.
ZauReader* open_stream(std::FILE* file, bool owned, int32_t flags, ZauSourceError* error) {
    std::unique_ptr<ForwardInput> input;
    try {
        input = std::make_unique<StreamInput>(file, owned);
    } catch (...) {
        // No StreamInput exists to close the file, so an owned one is closed here before the
        // exception goes on to guarded. Standard input is not owned and stays open.
        if (owned) std::fclose(file);
        throw;
    }
    return start(std::make_unique<PullReader>(nullptr, std::move(input), 0, gapless_of(flags)), error);
}

// Standard input, a FIFO or a device: read as a stream.
bool is_stream_path(const char* path) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    // A path whose status cannot be read is treated as an ordinary file, and the opening of the
    // run deals with it.
    if (failure) return false;
    return std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status) || std::filesystem::is_socket(status);
}

// Chooses between a stream, which can only be read forward, and a run, which can seek. The tests
// for an empty run and for a container need the run, so they come before it is moved into the
// reader.
ZauReader* open_path(const char* path, int32_t flags, ZauSourceError* error) {
    if (std::string(path) == "-") {
#ifdef _WIN32
        // Text mode on Windows would turn CR LF into LF and take a 0x1A byte for the end, which
        // spoils binary data.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return open_stream(stdin, false, flags, error);
    }
    if (is_stream_path(path)) {
        std::FILE* file = std::fopen(path, "rb");
        if (!file) {
            set_error(error, ZAUSOURCE_ERR_OPEN, "cannot open: " + std::generic_category().message(errno));
            return nullptr;
        }
        return open_stream(file, true, flags, error);
    }
    int64_t file_size = 0, origin = 0;
    std::unique_ptr<ByteRun> run = open_audio_run(path, error, &file_size, &origin);
    if (!run) return nullptr;
    // The file's own size tells the two causes apart: nothing in the file at all, or nothing left
    // once the tags are cut off.
    if (run->size() == 0) {
        set_error(error, ZAUSOURCE_ERR_EMPTY, file_size == 0 ? "empty file" : "no audio data beside the tags");
        return nullptr;
    }
    // Data that starts with frames is an elementary stream; else a container that libavformat
    // recognises is left to the container source.
    BlockCursor cursor(*run);
    FrameChain first;
    const bool at_start = find_frame_chain(cursor, 0, 1, 0, 4, &first);
    if (!at_start && refused_as_container(path, error)) return nullptr;
    return open_run(std::move(run), origin, flags, error);
}

// Resets *error before the call, so that success leaves no old message, and turns a failed
// allocation into an error code, as a C caller cannot catch the exception.
template <typename Open>
ZauReader* guarded(ZauSourceError* error, Open open) {
    set_error(error, ZAUSOURCE_OK, "");
    try {
        return open();
    } catch (const std::bad_alloc&) {
        set_error(error, ZAUSOURCE_ERR_NO_MEMORY, "out of memory");
        return nullptr;
    }
}

// The counterpart for calls without a ZauSourceError: the code comes back as the result, in the
// call's own type.
template <typename Result, typename Call>
Result guarded_call(Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
}

}  // namespace
}  // namespace zau

using namespace zau;

extern "C" {

ZauReader* zausource_reader_open(const char* path, int32_t flags, ZauSourceError* error) {
    if (!path) {
        set_error(error, ZAUSOURCE_ERR_OPEN, "cannot open: no file name");
        return nullptr;
    }
    return guarded(error, [&] { return open_path(path, flags, error); });
}

// Copies the bytes, so the caller may free data after the return. The reader sees only the audio
// range, and range.begin as origin keeps reported offsets relative to data: with 1000 bytes of
// tags in front, a frame at 0 of the run is reported at 1000.
ZauReader* zausource_reader_open_memory(const void* data, size_t size, int32_t flags, ZauSourceError* error) {
    if (!data && size > 0) {
        set_error(error, ZAUSOURCE_ERR_OPEN, "no data");
        return nullptr;
    }
    return guarded(error, [&]() -> ZauReader* {
        const auto* begin = static_cast<const uint8_t*>(data);
        auto bytes = std::make_unique<MemoryRun>(std::make_shared<const std::vector<uint8_t>>(begin, begin + size));
        BlockCursor cursor(*bytes);
        AudioRange range;
        find_audio_range(cursor, &range);
        return open_run(std::make_unique<SubRun>(std::move(bytes), range.begin, range.end), range.begin, flags, error);
    });
}

// Null is accepted, since delete does nothing with it.
void zausource_reader_close(ZauReader* reader) { delete reader; }

// Only the resampler is checked here; PullReader::set_rate checks the rate's range and refuses a
// change after the first read or seek.
int32_t zausource_reader_set_rate(ZauReader* reader, int32_t rate, int32_t resampler) {
    if (!reader || (resampler != ZAUREADER_RESAMPLER_BEST && resampler != ZAUREADER_RESAMPLER_LINEAR))
        return ZAU_ERR_INVALID_ARGUMENT;
    return reader->reader->set_rate(rate, resampler == ZAUREADER_RESAMPLER_BEST) ? 0 : ZAU_ERR_INVALID_ARGUMENT;
}

// Either pointer may be null. The values are those of the output, which stay the same when the
// input changes format.
int32_t zausource_reader_format(const ZauReader* reader, int32_t* sampling_rate, int32_t* channels) {
    if (!reader) return ZAU_ERR_INVALID_ARGUMENT;
    if (sampling_rate) *sampling_rate = reader->reader->sampling_rate();
    if (channels) *channels = reader->reader->channels();
    return 0;
}

// count and the result are per channel: a count of 1000 in stereo needs room for 2000 values.
int64_t zausource_reader_read(ZauReader* reader, int16_t* samples, int64_t count) {
    if (!reader) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded_call<int64_t>([&] { return reader->reader->read(samples, count); });
}

int32_t zausource_reader_seek(ZauReader* reader, int64_t position) {
    if (!reader) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded_call<int32_t>([&] { return reader->reader->seek(position); });
}

int64_t zausource_reader_tell(const ZauReader* reader) { return reader ? reader->reader->tell() : 0; }

int32_t zausource_reader_seekable(const ZauReader* reader) { return reader && reader->reader->seekable() ? 1 : 0; }

int32_t zausource_reader_scan(ZauReader* reader, ZauReaderScan* scan) {
    if (!reader || !scan) return ZAU_ERR_INVALID_ARGUMENT;
    return guarded_call<int32_t>([&] { return reader->reader->scan(scan); });
}

// Needs a scan that succeeded, as the track list comes from it; a later set_rate makes a new scan
// necessary.
int32_t zausource_reader_track(const ZauReader* reader, int32_t index, ZauReaderTrack* track) {
    if (!reader || !track || !reader->reader->track(index, track)) return ZAU_ERR_INVALID_ARGUMENT;
    return 0;
}

int32_t zausource_reader_next_event(ZauReader* reader, ZauReaderEvent* event) {
    if (!reader || !event) return 0;
    return reader->reader->next_event(event) ? 1 : 0;
}

// A null reader gives 0 for both, and a stream gives a size of -1.
void zausource_reader_progress(const ZauReader* reader, int64_t* position, int64_t* size) {
    int64_t p = 0, s = 0;
    if (reader) reader->reader->progress(&p, &s);
    if (position) *position = p;
    if (size) *size = s;
}

int32_t zausource_reader_last_error(const ZauReader* reader, ZauSourceError* error) {
    if (!reader) {
        set_error(error, ZAUSOURCE_OK, "");
        return ZAUSOURCE_OK;
    }
    return reader->reader->last_error(error);
}

}  // extern "C"
