// The input as a stream for the reader: after a byte of choices and four bytes of a seek
// position, the rest is held in memory and decoded to the end in reads of varying sizes, then
// from the seek position to the end. Checked beyond the sanitizers: a failed open carries a
// reason; the format is one the decoder gives; every read answers within its set and the reads
// end; the events are of known kinds, lie inside the data and come in output order; and where
// no track was converted and no frame refused, the output has the scan's length, and without
// damage the output from the seek position on is the whole output's tail.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "harness_check.h"
#include "zausource.h"

namespace {

constexpr int64_t kChunk = 2048;

struct Output {
    std::vector<int16_t> samples;
    bool exact = true;  // no conversion or refused frame makes the length differ from the scan's
};

// Reads to the end in reads of 1 to kChunk samples, the sizes drawn from pattern.
Output read_to_end(ZauReader* reader, int32_t channels, size_t size, uint8_t pattern) {
    Output output;
    std::vector<int16_t> chunk(static_cast<size_t>(kChunk * channels));
    // A byte gives at most 72 output samples (24-byte frames of 576, converted to three times the
    // rate), and a read at least one.
    const size_t max_reads = size * 72 + 64;
    for (size_t reads = 0;; ++reads) {
        ZAU_FUZZ_REQUIRE(reads < max_reads, "the reads did not reach the end");
        const int64_t wanted = 1 + (static_cast<int64_t>(pattern) * 131 * static_cast<int64_t>(reads + 1)) % kChunk;
        const int64_t got = zausource_reader_read(reader, chunk.data(), wanted);
        ZAU_FUZZ_REQUIRE(got >= 0 && got <= wanted, "read result");
        if (got == 0) break;
        output.samples.insert(output.samples.end(), chunk.begin(), chunk.begin() + got * channels);
    }
    ZauReaderEvent event;
    int64_t last_position = 0;
    while (zausource_reader_next_event(reader, &event)) {
        ZAU_FUZZ_REQUIRE(event.kind >= ZAUREADER_EVENT_SKIPPED && event.kind <= ZAUREADER_EVENT_REPAIRED, "event kind");
        ZAU_FUZZ_REQUIRE(event.offset >= 0 && event.offset <= static_cast<int64_t>(size), "event offset");
        ZAU_FUZZ_REQUIRE(event.position >= last_position, "event order");
        last_position = event.position;
        if (event.kind == ZAUREADER_EVENT_DECODE_FAILED) output.exact = false;
    }
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zau_fuzz::FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const uint32_t seek_choice = input.u32();
    size_t stream_size = 0;
    const uint8_t* stream = input.rest(&stream_size);
    ZauSourceError error;
    ZauReader* reader = zausource_reader_open_memory(stream, stream_size, flags & 1 ? ZAUREADER_NO_GAPLESS : 0, &error);
    ZAU_FUZZ_REQUIRE(std::memchr(error.message, 0, sizeof error.message) != nullptr, "terminated message");
    if (!reader) {
        ZAU_FUZZ_REQUIRE(error.code == ZAUSOURCE_ERR_NO_AUDIO || error.code == ZAUSOURCE_ERR_UNSUPPORTED ||
                             error.code == ZAUSOURCE_ERR_READ || error.code == ZAUSOURCE_ERR_NO_MEMORY,
                         "open failure");
        return 0;
    }
    int32_t rate = 0, channels = 0;
    ZAU_FUZZ_REQUIRE(zausource_reader_format(reader, &rate, &channels) == 0, "format");
    ZAU_FUZZ_REQUIRE(rate >= 16000 && rate <= 48000 && (channels == 1 || channels == 2), "format values");
    ZauReaderScan scan;
    ZAU_FUZZ_REQUIRE(zausource_reader_scan(reader, &scan) == 0, "scan");
    ZAU_FUZZ_REQUIRE(scan.samples >= 0 && scan.frames >= 0 && scan.tracks >= 1 && scan.damaged >= 0, "scan totals");
    bool same_rate = true;
    for (int32_t t = 0; t < scan.tracks; ++t) {
        ZauReaderTrack track;
        ZAU_FUZZ_REQUIRE(zausource_reader_track(reader, t, &track) == 0, "track");
        same_rate = same_rate && track.sampling_rate == rate;
    }
    const uint8_t pattern = static_cast<uint8_t>(flags >> 1);
    const Output whole = read_to_end(reader, channels, stream_size, pattern);
    const int64_t length = static_cast<int64_t>(whole.samples.size()) / channels;
    const bool exact = same_rate && whole.exact;
    if (exact) ZAU_FUZZ_REQUIRE(length == scan.samples, "output length against the scan");

    const int64_t position = static_cast<int64_t>(seek_choice % static_cast<uint32_t>(length + 1));
    ZAU_FUZZ_REQUIRE(zausource_reader_seek(reader, position) == 0, "seek");
    ZAU_FUZZ_REQUIRE(zausource_reader_tell(reader) == position, "position after the seek");
    const Output tail = read_to_end(reader, channels, stream_size, static_cast<uint8_t>(pattern + 1));
    // Near damage the decoder's output depends on what it was given long before: exact only without.
    if (exact && tail.exact && scan.damaged == 0) {
        ZAU_FUZZ_REQUIRE(tail.samples.size() == whole.samples.size() - static_cast<size_t>(position * channels) &&
                             std::equal(tail.samples.begin(), tail.samples.end(), whole.samples.begin() + position * channels),
                         "the output after a seek against the whole output");
    }
    zausource_reader_close(reader);
    return 0;
}
