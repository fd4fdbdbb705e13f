// Streams of the stream writer decoded by this library and by libmpg123: seeded streams of
// every layer (the fuzzer's cases at fixed seeds) and hand-made intensity-stereo cases,
// each within the limited-accuracy RMS of libmpg123.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "layer3/band_tables.h"
#include "stream_writer/decoder_comparison.h"
#include "stream_writer/random_stream.h"
#include "stream_writer/stream_writer.h"
#include "zauam6.h"

using namespace zau_test;

namespace {

void expect_agreement(const StreamDescription& description, const char* name) {
    const std::vector<uint8_t> bytes = write_stream(description);
    const DecoderComparison c = compare_decoders(bytes);
    std::printf("%-44s frames %2d  values %7zu  rms %8.3f  max %5d\n", name, c.frames, c.difference.compared, c.difference.rms,
                c.difference.max_abs);
    EXPECT_EQ(c.end_code, ZAU_ERR_END_OF_DATA);
    if (description.violation != Violation::kNone) return;
    EXPECT_EQ(c.frames, static_cast<int32_t>(description.frames.size()));
    EXPECT_EQ(c.channels, c.theirs.channels);
    EXPECT_EQ(c.ours.size(), c.theirs.pcm.size());
    ASSERT_GT(c.difference.compared, 0u);
    EXPECT_LE(c.difference.rms, kAgreementRms);
}

// Long LSF runs whose bit reservoir reaches back over more than nine frames.
TEST(Differential, LongLsfRunsAgreeWithLibmpg123) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SeededChoices choices(seed);
        const StreamDescription description = random_stream(choices, StreamShape::kLongLsfRun);
        char name[64];
        std::snprintf(name, sizeof name, "long LSF run, seed %2u, mode %d", unsigned(seed),
                      description.frames.front().header.mode);
        SCOPED_TRACE(name);
        expect_agreement(description, name);
    }
}

TEST(Differential, SeededStreamsAgreeWithLibmpg123) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        SeededChoices choices(seed);
        const StreamDescription description = random_stream(choices);
        const FrameSpec& h = description.frames.front().header;
        char name[96];
        std::snprintf(name, sizeof name, "seed %3u: layer %d %s mode %d (%s)", unsigned(seed), zau::layer_number(h.layer),
                      h.mpeg1() ? "MPEG-1" : "LSF", h.mode, violation_name(description.violation));
        SCOPED_TRACE(name);
        expect_agreement(description, name);
    }
}

// An intensity-stereo case at 44.1 kHz (MPEG-1) or 22.05 kHz (LSF), joint stereo with
// intensity only: the first channel carries values up to the top band, the second ends in
// the band below the top (which is then coded left/right) or below that.
struct IntensityCase {
    const char* name;
    int32_t id;
    int32_t block_type;      // 0 long, 2 short
    bool second_in_below;    // the second channel has a value in the band below the top
    int32_t below_position;  // the second channel's slot of the band below the top
};

int32_t row_of(int32_t id) { return id == 1 ? 9 : 6; }

// A value of 2 on every third line of the first channel in [first, end), stream order.
void fill_lines(Layer3Channel& g, int32_t first, int32_t end) {
    for (int32_t i = first; i < end; i += 3) g.values[i] = 2;
}

StreamDescription intensity_stream(const IntensityCase& k) {
    SeededChoices choices(7);
    StreamDescription stream;
    FrameDescription frame;
    FrameSpec& h = frame.header;
    h.version_id = k.id == 1 ? zau::kMpeg1 : zau::kMpeg2;
    h.sampling_frequency = 0;
    h.layer = zau::kLayerIII;
    h.bitrate_index = 9;
    h.mode = 1;
    h.mode_extension = 1;
    const int32_t granules = k.id == 1 ? 2 : 1;
    for (int32_t gr = 0; gr < granules; ++gr) {
        Layer3Channel& left = frame.layer3.granule[gr][0];
        Layer3Channel& right = frame.layer3.granule[gr][1];
        for (Layer3Channel* g : {&left, &right}) {
            g->window_switching_flag = k.block_type != 0;
            g->block_type = k.block_type;
            g->global_gain = 170;
        }
        if (k.block_type == 0) {
            const int16_t* starts = zau::long_band_start[row_of(k.id)];
            fill_lines(left, 0, 576);
            // The second channel: a value at the first line of band 19 or of band 20.
            right.values[starts[k.second_in_below ? 20 : 19]] = 1;
            right.scalefac[20] = k.below_position;
        } else {
            const int16_t* starts = zau::short_band_start[row_of(k.id)];
            fill_lines(left, 0, 576);
            // Stream order: band b, window w begins at 3 start(b) + w width(b).
            const int32_t band = k.second_in_below ? 11 : 10;
            const int32_t width = starts[band + 1] - starts[band];
            for (int32_t w = 0; w < 3; ++w) {
                right.values[3 * starts[band] + w * width] = 1;
                right.scalefac[3 * 11 + w] = k.below_position;
            }
        }
        // 3 bits for the upper bands of MPEG-1 (slen2 3); LSF intensity layout with 3 bits
        // in every partition that carries values (t = 3 * 36 + 3 * 6 + 3).
        left.scalefac_compress = k.id == 1 ? 3 : 0;
        right.scalefac_compress = k.id == 1 ? 3 : 2 * (3 * 36 + 3 * 6 + 3);
        fit_huffman(h, left, choices);
        fit_huffman(h, right, choices);
    }
    stream.frames.assign(4, frame);
    return stream;
}

TEST(Differential, IntensityTopBandAgreesWithLibmpg123) {
    const IntensityCase cases[] = {
        {"MPEG-1 long, band 20 coded left/right", 1, 0, true, 6},  {"MPEG-1 long, band 20 intensity", 1, 0, false, 6},
        {"MPEG-1 short, band 11 coded left/right", 1, 2, true, 6}, {"MPEG-1 short, band 11 intensity", 1, 2, false, 6},
        {"LSF long, band 20 intensity", 0, 0, false, 3},           {"LSF short, band 11 intensity", 0, 2, false, 3},
    };
    for (const IntensityCase& k : cases) {
        SCOPED_TRACE(k.name);
        expect_agreement(intensity_stream(k), k.name);
    }
}

}  // namespace
