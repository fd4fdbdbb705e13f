// Streams whose bit reservoir reaches back over more than nine earlier frames (lame at 8 kbit/s
// at the lower sampling frequencies; tests/data/deep_reservoir, made by make_fixtures.sh there)
// decoded by this library and by libmpg123: every frame delivered, the same format and length,
// and an RMS difference within the limited-accuracy bound; the same samples from short reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/frame_header.h"
#include "native/oracle_match.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

struct Fixture {
    const char* name;
    int rate;
    int channels;
};

const Fixture kFixtures[] = {
    {"mono_16k_8", 16000, 1},
    {"mono_22k_8", 22050, 1},
    {"stereo_16k_8", 16000, 2},
};

class DeepReservoirOracle : public ::testing::TestWithParam<Fixture> {};

TEST_P(DeepReservoirOracle, MatchesLibmpg123) {
    const Fixture& f = GetParam();
    const auto bytes = read_file(test_data_dir() + "/deep_reservoir/" + f.name + ".mp3");
    const FrameScan scan = scan_frames(bytes);
    EXPECT_EQ(scan.version, 1) << "lower sampling frequency";
    EXPECT_EQ(scan.layer, zau::kLayerIII);
    EXPECT_EQ(scan.sampling_rate, f.rate);
    EXPECT_EQ(scan.channels, f.channels);
    EXPECT_EQ(scan.bitrate, 8000);

    const std::vector<int16_t> whole = expect_matches_mpg123(bytes, f.name).ours.pcm;

    // Short reads move the frames the reservoir crosses into the window's history at every
    // refill; the samples stay the same.
    for (int32_t chunk : {1, 37, 500}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(decode_all(bytes, chunk).pcm, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DeepReservoirOracle, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
