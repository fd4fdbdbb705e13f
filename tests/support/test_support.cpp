#include "support/test_support.h"

#include <algorithm>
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
    std::string dir = set && *set ? set : fallback;
    return is_dir(dir) ? dir : std::string();
}

// Header fields that must repeat, for the independent frame count.
struct SimpleHeader {
    int version_id, layer, bitrate_index, sampling_frequency, padding, mode;
};

bool parse(const uint8_t* p, SimpleHeader* h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    h->version_id = (p[1] >> 3) & 3;
    h->layer = (p[1] >> 1) & 3;
    h->bitrate_index = p[2] >> 4;
    h->sampling_frequency = (p[2] >> 2) & 3;
    h->padding = (p[2] >> 1) & 1;
    h->mode = p[3] >> 6;
    return h->version_id >= 2 && h->layer != 0 && h->bitrate_index != 0 && h->bitrate_index != 15 &&
           h->sampling_frequency != 3;
}

int frame_rate(const SimpleHeader& h) {
    static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    return kRates[h.version_id == 3][h.sampling_frequency];
}

int frame_bitrate(const SimpleHeader& h) {
    static const int kKbps[2][3][15] = {
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}};
    return kKbps[h.version_id == 3][3 - h.layer][h.bitrate_index] * 1000;
}

// Reads bits from a byte array, most significant first.
struct Bits {
    const uint8_t* p;
    size_t bit = 0;
    uint32_t get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((p[bit >> 3] >> (7 - (bit & 7))) & 1);
        return v;
    }
};

// True when a Layer III frame whose first `available` bytes are at p has its side information
// and needs no main-data byte of its own (main_data_begin covers the whole main data).
bool main_data_in_reservoir(const uint8_t* p, size_t available, const SimpleHeader& h) {
    const bool mpeg1 = h.version_id == 3;
    const int nch = h.mode == 3 ? 1 : 2;
    const size_t side = mpeg1 ? (nch == 1 ? 17 : 32) : (nch == 1 ? 9 : 17);
    const size_t crc = (p[1] & 1) ? 0 : 2;
    if (available < 4 + crc + side) return false;
    Bits bits{p + 4 + crc};
    const uint32_t main_data_begin = bits.get(mpeg1 ? 9 : 8);
    bits.get(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1) bits.get(4 * nch);
    uint32_t total = 0;
    for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr) {
        for (int ch = 0; ch < nch; ++ch) {
            total += bits.get(12);
            bits.get(mpeg1 ? 47 : 51);
        }
    }
    return main_data_begin >= (total + 7) / 8;
}

int frame_bytes(const SimpleHeader& h) {
    const int rate = frame_rate(h);
    const int bitrate = frame_bitrate(h);
    if (h.layer == 3) return (12 * bitrate / rate + h.padding) * 4;
    if (h.layer == 1 && h.version_id != 3) return 72 * bitrate / rate + h.padding;
    return 144 * bitrate / rate + h.padding;
}

}  // namespace

std::string vectors_dir() { return dir_from("ZAU_VECTORS", ZAU_DEFAULT_VECTORS); }
std::string bench_dir() { return dir_from("ZAU_BENCH", ZAU_DEFAULT_BENCH); }
std::string test_data_dir() { return ZAU_TEST_DATA; }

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
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(name.substr(0, name.size() - suffix.size()));
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

MemoryStream::MemoryStream(const std::vector<uint8_t>& bytes, int32_t chunk) {
    source_ = zausource_memory_open(bytes.data(), bytes.size(), chunk);
    create_result_ = zauCreateAudioStream(&stream_, zausource_audio(source_));
}

MemoryStream::~MemoryStream() {
    if (stream_) zauDestroyAudioStream(stream_);
    zausource_close(source_);
}

Decoded decode_all(const std::vector<uint8_t>& bytes, int32_t chunk, RetrievalFn retrieve, int32_t max_frames) {
    Decoded out;
    MemoryStream memory(bytes, chunk);
    EXPECT_EQ(memory.create_result(), 0);
    if (!memory.stream()) return out;
    for (;;) {
        AudioFrame* frame = nullptr;
        out.end_code = retrieve(memory.stream(), &frame);
        if (out.end_code != 0 || out.frames >= max_frames) break;
        ++out.frames;
        out.nch = frame->nch;
        out.sampling_rate = frame->sampling_rate;
        out.frame_sample_counts.push_back(frame->sample_count);
        const size_t values = retrieve == zauGetNextAudioFrameBin ? (frame->sample_count + 1) / 2
                                                                   : static_cast<size_t>(frame->sample_count) * frame->nch;
        out.pcm.insert(out.pcm.end(), frame->pcm, frame->pcm + values);
    }
    return out;
}

FrameScan scan_frames(const std::vector<uint8_t>& bytes) {
    FrameScan scan;
    size_t pos = 0;
    SimpleHeader first{};
    while (pos + 4 <= bytes.size() && !parse(&bytes[pos], &first)) ++pos;
    SimpleHeader h{};
    while (pos + 4 <= bytes.size() && parse(&bytes[pos], &h) && h.version_id == first.version_id &&
           h.layer == first.layer && h.sampling_frequency == first.sampling_frequency) {
        const size_t length = static_cast<size_t>(frame_bytes(h));
        if (pos + length > bytes.size()) {
            scan.trailing_reservoir_frame =
                h.layer == 1 && main_data_in_reservoir(&bytes[pos], bytes.size() - pos, h);
            break;
        }
        ++scan.frames;
        scan.version = h.version_id == 3 ? 0 : 1;
        scan.layer = h.layer;
        scan.sampling_rate = frame_rate(h);
        scan.channels = h.mode == 3 ? 1 : 2;
        scan.bitrate = frame_bitrate(h);
        pos += length;
    }
    return scan;
}

int32_t count_complete_frames(const std::vector<uint8_t>& bytes) { return scan_frames(bytes).frames; }

Difference compare_pcm(const int16_t* a, size_t a_count, const int16_t* b, size_t b_count) {
    Difference d;
    d.compared = std::min(a_count, b_count);
    double sum = 0;
    for (size_t i = 0; i < d.compared; ++i) {
        const int32_t diff = int32_t{a[i]} - b[i];
        sum += double(diff) * diff;
        d.max_abs = std::max(d.max_abs, std::abs(diff));
    }
    d.rms = d.compared ? std::sqrt(sum / d.compared) : 0.0;
    return d;
}

std::vector<int16_t> pcm_from_bytes(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return pcm;
}

}  // namespace zau_test
