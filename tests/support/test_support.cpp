/*
 * Locates test folders, reads files, and gives two views of a stream that tests can set side by
 * side: decode_all runs the library over the bytes and collects its PCM, while scan_frames works
 * out frame count and format from the headers. scan_frames builds on frame_spans and parse_header,
 * then looks past the last complete frame with main_data_in_reservoir. A file that cannot be
 * opened or a stream that cannot be created is recorded as a non-fatal GoogleTest failure, so the
 * helper still returns.
 */
#include "support/test_support.h"

#include "decoder/frame_header.h"
#include "support/frame_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace zau_test {

namespace {

bool is_dir(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string dir_from(const char* variable, const char* fallback) {
    const char* set = std::getenv(variable);
    // An unset or empty variable falls back to the default, but one naming a missing folder gives
    // an empty result, not the fallback.
    std::string dir = set && *set ? set : fallback;
    return is_dir(dir) ? dir : std::string();
}

// Reads bits from a byte array, most significant first.
struct Bits {
    const uint8_t* p;
    size_t bit = 0;
    uint32_t get(int n) {
        uint32_t v = 0;
        // Bit 9, for instance, is byte 1 shifted right by 6. There is no bounds check, so the
        // caller must know the bytes are there.
        for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((p[bit >> 3] >> (7 - (bit & 7))) & 1);
        return v;
    }
};

// True when a Layer III frame whose first `available` bytes are at p has its side information
// and needs no main-data byte of its own (main_data_begin covers the whole main data).
bool main_data_in_reservoir(const uint8_t* p, size_t available, const FrameSpec& h) {
    const bool mpeg1 = h.version_id == zau::kMpeg1;
    const int nch = zau::channels_of_mode(h.mode);
    const size_t side = static_cast<size_t>(zau::header_side_info_length(zau::kLayerIII, mpeg1, nch));
    const size_t crc = (p[1] & 1) ? 0 : 2;
    if (available < 4 + crc + side) return false;
    Bits bits{p + 4 + crc};
    const uint32_t main_data_begin = bits.get(mpeg1 ? 9 : 8);
    // Private bits, then for MPEG-1 the 4 scfsi bits per channel, are skipped to reach the granule
    // fields.
    bits.get(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1) bits.get(4 * nch);
    uint32_t total = 0;
    for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr) {
        for (int ch = 0; ch < nch; ++ch) {
            // This is part2_3_length, the main-data bits of one granule and channel; the other 47
            // or 51 bits of its 59 or 63 are stepped over.
            total += bits.get(12);
            bits.get(mpeg1 ? 47 : 51);
        }
    }
    // The bits are rounded up to bytes: 1001 bits need a main_data_begin of at least 126.
    return main_data_begin >= (total + 7) / 8;
}

}  // namespace

std::string vectors_dir() { return dir_from("ZAU_VECTORS", ZAU_DEFAULT_VECTORS); }
std::string bench_dir() { return dir_from("ZAU_BENCH", ZAU_DEFAULT_BENCH); }
std::string test_data_dir() { return ZAU_TEST_DATA; }
std::string source_fixture(const std::string& name) { return test_data_dir() + "/sources/" + name; }

std::vector<std::string> conformance_streams(bool with_free_format) {
    std::vector<std::string> names = {
        "l1-fl1",  "l1-fl2",      "l1-fl3",     "l1-fl4",      "l1-fl5",    "l1-fl6",       "l2-fl10",
        "l2-fl11", "l2-fl12",     "l2-fl13",    "l2-test32",   "l3-compl",  "l3-he_48khz",  "l3-hecommon",
        "l3-si",   "l3-si_block", "l3-si_huff", "l3-sin1k0db", "l3-test45", "M2L3_compl24", "M2L3_bitrate_22_all",
    };
    if (with_free_format) names.push_back("l3-he_free");
    return names;
}

std::string test_name_of(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> list_files(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            // The strict size test leaves out a name that is nothing but the suffix.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(name.substr(0, name.size() - suffix.size()));
            }
        }
        closedir(d);
    }
    // readdir promises no order, so sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

SourceStream::~SourceStream() {
    // The stream goes first because it was created over the source.
    if (stream_) zauDestroyAudioStream(stream_);
    zausource_close(source_);
}

Decoded decode_all(const std::vector<uint8_t>& bytes, int32_t chunk, RetrievalFn retrieve, int32_t max_frames,
                   const std::function<void(AudioStream*)>& prepare) {
    Decoded out;
    MemoryStream memory(bytes, chunk);
    EXPECT_EQ(memory.create_result(), 0);
    if (!memory.stream()) return out;
    if (prepare) prepare(memory.stream());
    for (;;) {
        AudioFrame* frame = nullptr;
        out.end_code = retrieve(memory.stream(), &frame);
        // The limit is tested after a retrieval, so one frame beyond max_frames may be fetched and
        // dropped, and end_code is then 0.
        if (out.end_code != 0 || out.frames >= max_frames) break;
        ++out.frames;
        out.nch = frame->nch;
        out.sampling_rate = frame->sampling_rate;
        out.frame_sample_counts.push_back(frame->sample_count);
        // For the Bin call sample_count is taken as bytes and halved, rounding up; otherwise it is
        // per channel, so 1152 with 2 channels gives 2304 values.
        const size_t values = retrieve == zauGetNextAudioFrameBin ? (frame->sample_count + 1) / 2
                                                                  : static_cast<size_t>(frame->sample_count) * frame->nch;
        out.pcm.insert(out.pcm.end(), frame->pcm, frame->pcm + values);
    }
    return out;
}

FrameScan scan_frames(const std::vector<uint8_t>& bytes) {
    FrameScan scan;
    const std::vector<FrameSpan> spans = frame_spans(bytes);
    scan.frames = static_cast<int32_t>(spans.size());
    if (spans.empty()) return scan;
    FrameSpec last{};
    parse_header(&bytes[spans.back().offset], &last);
    scan.version = last.version_id == zau::kMpeg1 ? 0 : 1;
    scan.layer = last.layer;
    scan.sampling_rate = frame_sampling_rate(last);
    scan.channels = zau::channels_of_mode(last.mode);
    scan.bitrate = frame_bitrate(last);
    const size_t end = spans.back().offset + spans.back().length;
    FrameSpec next{};
    // end is just past the last complete frame, where a cut-off one may begin. The length test
    // must come before the read at bytes[end].
    scan.trailing_reservoir_frame = end + 4 <= bytes.size() && parse_header(&bytes[end], &next) && next.layer == zau::kLayerIII &&
                                    next.version_id == last.version_id && next.sampling_frequency == last.sampling_frequency &&
                                    main_data_in_reservoir(&bytes[end], bytes.size() - end, next);
    return scan;
}

int32_t count_complete_frames(const std::vector<uint8_t>& bytes) { return scan_frames(bytes).frames; }

std::vector<int16_t> pcm_from_bytes(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Low byte first: 34 12 gives 0x1234 and FF FF gives -1. An odd last byte is dropped by
        // the halving above.
        pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return pcm;
}

}  // namespace zau_test
