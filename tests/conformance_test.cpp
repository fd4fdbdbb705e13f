// Accuracy against the compliance streams' reference decodings: RMS and maximum difference per
// stream, every complete frame delivered, and a checksum of the output that every build must
// reproduce (x86-64, i386, Windows, every SIMD level).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/test_support.h"

using namespace zau_test;

namespace {

// Limited accuracy: 2^-11 / sqrt(12) of full scale, in 16-bit LSB.
constexpr double kLimitedAccuracyRms = 4.62;

// One row of the expectations table. skip_values counts single 16-bit values, not frames, to leave
// out at the start of the decoded output; gating decides whether the RMS limit can fail the test.
struct Expectation {
    std::string stream;
    size_t skip_values = 0;
    bool gating = true;
};

// Called for the test instantiation, not from a test body. A missing folder or file gives no rows
// and therefore no tests, not a failure.
std::vector<Expectation> read_expectations() {
    std::vector<Expectation> rows;
    const std::string dir = vectors_dir();
    if (dir.empty()) return rows;
    std::ifstream in(dir + "/conformance/expect.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Expectation e;
        std::string gating;
        // The name is read up to the tab and the other two fields by whitespace; a row lacking any
        // of them is dropped.
        if (std::getline(fields, e.stream, '\t') && fields >> e.skip_values >> gating) {
            e.gating = gating == "yes";
            rows.push_back(e);
        }
    }
    return rows;
}

// FNV-1a over the samples' little-endian bytes.
uint64_t checksum(const std::vector<int16_t>& pcm) {
    uint64_t hash = 1469598103934665603ull;
    for (int16_t sample : pcm) {
        // Going through uint16_t fixes the bytes whatever the host's byte order: -2 becomes 0xFFFE
        // and is hashed as 0xFE, then 0xFF.
        const uint16_t value = static_cast<uint16_t>(sample);
        for (uint8_t byte : {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}) {
            hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    return hash;
}

// Checksums recorded from the reference build, one "stream<TAB>hex" line each.
std::map<std::string, std::string> recorded_checksums() {
    std::map<std::string, std::string> sums;
    std::ifstream in(test_data_dir() + "/conformance_checksums.tsv");
    std::string name, hex;
    while (in >> name >> hex) sums[name] = hex;
    // Without the file the map is empty, and the comparison with recorded sums is then passed
    // over.
    return sums;
}

void PrintTo(const Expectation& e, std::ostream* out) { *out << e.stream; }

class Conformance : public ::testing::TestWithParam<Expectation> {};

TEST_P(Conformance, MatchesReference) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const Expectation& e = GetParam();
    const auto bytes = read_file(dir + "/conformance/" + e.stream + ".bit");
    const Decoded decoded = decode_all(bytes);
    EXPECT_EQ(decoded.end_code, ZAU_ERR_END_OF_DATA);
    if (e.stream == "l3-he_free") {
        EXPECT_EQ(decoded.frames, 0) << "free format is refused";
        return;
    }
    EXPECT_EQ(decoded.frames, scan_frames(bytes).deliverable()) << "every complete frame is delivered";

    const auto reference = pcm_from_bytes(read_file(dir + "/conformance/" + e.stream + ".pcm"));
    // Clamped so that the pointer and the remaining length below stay within the output even when
    // it is shorter than the skip.
    const size_t skip = std::min(e.skip_values, decoded.pcm.size());
    const Difference d = compare_pcm(decoded.pcm.data() + skip, decoded.pcm.size() - skip, reference.data(), reference.size());
    char hex[17];
    // The checksum covers the whole output, including the leading values that the comparison
    // skips.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum(decoded.pcm)));
    std::printf("%-22s frames %5d  values %8zu  rms %8.3f  max %6d  checksum %s%s\n", e.stream.c_str(), decoded.frames,
                d.compared, d.rms, d.max_abs, hex, e.gating ? "" : "  (not gating)");
    RecordProperty("rms", std::to_string(d.rms));
    RecordProperty("max", std::to_string(d.max_abs));
    RecordProperty("checksum", hex);

    // An RMS over no values would say nothing, so an empty comparison fails before the limit is
    // tested.
    ASSERT_GT(d.compared, 0u);
    if (e.gating) {
        EXPECT_LE(d.rms, kLimitedAccuracyRms);
    }
    const auto sums = recorded_checksums();
    const auto recorded = sums.find(e.stream);
    // A stream with no recorded sum passes this step; its checksum is still printed and kept as a
    // property.
    if (recorded != sums.end()) {
        EXPECT_EQ(recorded->second, hex) << "output differs from the recorded build";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Conformance, ::testing::ValuesIn(read_expectations()),
                         [](const auto& info) { return test_name_of(info.param.stream); });
// Without expectation rows the suite has no instances, which Google Test would otherwise report as
// a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Conformance);

}  // namespace
