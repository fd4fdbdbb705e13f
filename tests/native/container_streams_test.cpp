// The container source over a program stream with two MPEG audio streams and a transport
// stream with MPEG audio beside AC-3: the stream list, selection, the presentation times, and
// time positioning; and zaudec over them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#ifdef ZAU_HAVE_CONTAINER_SOURCE
extern "C" {
#include <libavformat/avformat.h>
}
#endif

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

#ifdef ZAU_HAVE_CONTAINER_SOURCE

// The presentation times (seconds since the container's start) of a stream's packets, as
// libavformat gives them.
std::vector<double> container_times(const std::string& path, int av_stream) {
    std::vector<double> times;
    AVFormatContext* format = nullptr;
    // When the file cannot be opened, format stays null and there is nothing to close; the caller
    // must take an empty list as a failure.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return times;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        // start_time counts in AV_TIME_BASE units and pts in the stream's own time_base, so both
        // become seconds before the subtraction: a start of 500000 is 0.5 s, a pts of 67500 at
        // 1/90000 is 0.75 s, and the list gets 0.25.
        const double start = format->start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(format->start_time) / AV_TIME_BASE;
        const double base = av_q2d(format->streams[av_stream]->time_base);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == av_stream) times.push_back(packet->pts * base - start);
            // av_read_frame hands over a new reference each time, also for packets of other
            // streams, so each one is released before the next read.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return times;
}

struct ContainerStream : zau_test::SourceStream {
    explicit ContainerStream(const std::string& path)
        : SourceStream([&](ZauSourceError* error) { return zausource_container_open(path.c_str(), error); }) {}
};

// Frequency of a channel by its zero crossings.
double frequency(const Wav& wav, int channel) {
    int crossings = 0;
    const size_t ch = static_cast<size_t>(wav.channels);
    // Starts at the channel's second sample, so that i - ch is its previous one: for channel 1 of
    // 2, i runs 3, 5, 7 and is compared with 1, 3, 5.
    for (size_t i = ch + channel; i < wav.samples.size(); i += ch) {
        if ((wav.samples[i - ch] < 0) != (wav.samples[i] < 0)) ++crossings;
    }
    // Two crossings make one period, and the divisor is the length in seconds: 880 crossings in
    // 44100 samples per channel at 44100 Hz give 440 Hz. Silence counts in the length and lowers
    // the result.
    return crossings / 2.0 / (static_cast<double>(wav.samples.size() / ch) / wav.rate);
}

TEST(ContainerSource, ListsTheAudioStreamsWithTheirIds) {
    struct Expected {
        int32_t id, type, channels, rate;
        const char* codec;
    };
    struct Case {
        const char* file;
        const char* format;
        std::vector<Expected> streams;
    };
    const Case cases[] = {
        {"two_streams.mpg", "mpeg", {{0x1C0, 2, 1, 44100, "mp2"}, {0x1C1, 2, 2, 48000, "mp2"}}},
        {"one_mpeg_one_ac3.ts", "mpegts", {{0x1C0, 2, 1, 32000, "mp2"}, {0x101, 3, 1, 48000, "ac3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ContainerStream s(zau_test::source_fixture(c.file));
        ASSERT_EQ(s.create_result(), 0) << s.error.message;
        EXPECT_STREQ(zausource_format_name(s.source()), c.format);
        // Room for four where two are expected, so that filled shows the number found and not the
        // end of the array.
        StreamListEntry entries[4] = {};
        StreamList list{};
        list.capacity = 4;
        list.entries = entries;
        ASSERT_EQ(zauTestAudioStream(s.stream(), &list), 0);
        EXPECT_EQ(list.kind, ZAU_STREAM_KIND_MPEG_AUDIO);
        ASSERT_EQ(list.filled, static_cast<int32_t>(c.streams.size()));
        ASSERT_EQ(zausource_stream_count(s.source()), list.filled);
        for (size_t i = 0; i < c.streams.size(); ++i) {
            const Expected& e = c.streams[i];
            EXPECT_EQ(entries[i].stream_id, e.id);
            EXPECT_EQ(entries[i].type, e.type);
            ZauSourceStreamInfo info{};
            ASSERT_EQ(zausource_stream_info(s.source(), static_cast<int32_t>(i), &info), 0);
            EXPECT_EQ(info.stream_id, e.id);
            EXPECT_EQ(info.channels, e.channels);
            EXPECT_EQ(info.sampling_rate, e.rate);
            EXPECT_STREQ(info.codec, e.codec);
        }
        // Nothing has been selected yet, so this is the default: the first MPEG audio stream.
        int32_t active = 0;
        ASSERT_EQ(zauGetActiveAudioLayer(s.stream(), &active), 0);
        EXPECT_EQ(active, 0x1C0);
    }
    // Only MPEG audio streams can be selected.
    ContainerStream ts(zau_test::source_fixture("one_mpeg_one_ac3.ts"));
    ASSERT_EQ(ts.create_result(), 0);
    // This file lists 0x1C0 and 0x101, so 0x1C1 names none of its streams and must be refused.
    EXPECT_EQ(zauSetActiveAudioLayer(ts.stream(), 0x1C1), ZAU_ERR_INVALID_ARGUMENT);
}

TEST(ContainerSource, FrameTimesFollowTheContainers) {
    struct Case {
        const char* file;
        int32_t id;
        int av_stream;
        double first;  // where the stream begins in the container
    };
    const Case cases[] = {
        {"two_streams.mpg", 0x1C0, 0, 0.0}, {"two_streams.mpg", 0x1C1, 1, 0.25}, {"one_mpeg_one_ac3.ts", 0x1C0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.id));
        const std::vector<double> expected = container_times(zau_test::source_fixture(c.file), c.av_stream);
        // container_times gives an empty list on failure, and two empty lists would agree; this
        // also keeps front() below valid.
        ASSERT_GT(expected.size(), 20u);
        ContainerStream s(zau_test::source_fixture(c.file));
        ASSERT_EQ(s.create_result(), 0);
        ASSERT_EQ(zauSetActiveAudioLayer(s.stream(), c.id), 0);
        std::vector<double> times;
        AudioFrame* frame = nullptr;
        while (zauGetNextAudioFrame(s.stream(), &frame) == 0) times.push_back(frame->time);
        ASSERT_EQ(times.size(), expected.size());
        // The tolerance covers rounding only: a tick of the 90 kHz MPEG clock is about 1.1e-5 s,
        // so a time stamp one tick off fails.
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-9) << "frame " << i;
        EXPECT_NEAR(times.front(), c.first, 0.002);
    }
}

TEST(ContainerSource, TimePositionsLandOnTheFrameThatHoldsTheTime) {
    ContainerStream s(zau_test::source_fixture("two_streams.mpg"));
    ASSERT_EQ(s.create_result(), 0);
    ASSERT_EQ(zauSetActiveAudioLayer(s.stream(), 0x1C1), 0);
    const double frame_seconds = 1152.0 / 48000;
    // The second position lies before the first and the third after both, so positioning is tried
    // in both directions from where the last read ended.
    for (const double seconds : {1.0, 0.5, 1.3}) {
        SCOPED_TRACE(seconds);
        ASSERT_EQ(zauSetTimeAudioPosition(s.stream(), seconds), 0);
        AudioFrame* frame = nullptr;
        ASSERT_EQ(zauGetNextAudioFrame(s.stream(), &frame), 0);
        // The frame must begin at or before the time and end after it. With a stream start of 0.25
        // s and 0.024 s a frame, 1.0 s falls 31.25 frames in, so the frame from 0.994 s to 1.018 s
        // is the right one.
        EXPECT_LE(frame->time, seconds);
        EXPECT_GT(frame->time + frame_seconds, seconds);
        // The other stream is mono, so two channels show that the selection outlives the
        // positioning.
        EXPECT_EQ(frame->nch, 2);
    }
}

TEST(ZaudecContainer, ListsAndDecodesTheChosenStream) {
    ZAU_REQUIRE_ZAUDEC();
    const std::string mpg = zau_test::source_fixture("two_streams.mpg");
    const ChildRun list = run_zaudec({"--list-streams", mpg});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("  0x1C0  MPEG audio  mp2    44100 Hz  1 ch"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("  0x1C1  MPEG audio  mp2    48000 Hz  2 ch"), std::string::npos) << list.out;

    ScratchDir dir;
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("first.wav"), mpg}).status, 0);
    const ChildRun second_run = run_zaudec({"-q", "--stream", "0x1C1", "-o", dir.path("second.wav"), mpg});
    ASSERT_EQ(second_run.status, 0) << second_run.err;
    const Wav first = read_wav(dir.path("first.wav"));
    const Wav second = read_wav(dir.path("second.wav"));
    EXPECT_EQ(first.channels, 1);
    EXPECT_EQ(first.rate, 44100);
    EXPECT_NEAR(frequency(first, 0), 440, 10);
    EXPECT_EQ(second.channels, 2);
    EXPECT_EQ(second.rate, 48000);
    EXPECT_NEAR(frequency(second, 0), 1500, 20);
    EXPECT_NEAR(frequency(second, 1), 1500, 20);
    // One container packet is one Layer II frame of 1152 samples in each of 2 channels, so a
    // dropped or doubled frame changes the size.
    EXPECT_EQ(second.samples.size(), container_times(mpg, 1).size() * 1152 * 2);

    // --start counts in the container's time: the second stream begins 0.25 s in.
    ASSERT_EQ(run_zaudec({"-q", "--stream", "0x1C1", "--start", "1", "-o", dir.path("late.wav"), mpg}).status, 0);
    const Wav late = read_wav(dir.path("late.wav"));
    // Rounded per channel before doubling, so the skip keeps left and right in step. From 0.25 s
    // to 1 s are 36000 samples per channel, or 72000 values; that is 31.25 frames, so the cut
    // falls inside a frame.
    const size_t skipped = static_cast<size_t>(std::llround((1.0 - container_times(mpg, 1).front()) * 48000)) * 2;
    // An empty file would pass the std::equal below.
    ASSERT_GT(late.samples.size(), 0u);
    EXPECT_EQ(late.samples.size(), second.samples.size() - skipped);
    EXPECT_TRUE(std::equal(late.samples.begin(), late.samples.end(), second.samples.begin() + skipped));

    const ChildRun missing = run_zaudec({"-q", "--stream", "0x1C3", "-o", dir.path("none.wav"), mpg});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zaudec: " + mpg + ": no MPEG audio stream 0x1C3 (there are: 0x1C0, 0x1C1)\n");
    EXPECT_FALSE(fs::exists(dir.path("none.wav")));
}

#else

// Here ZAU_HAVE_CONTAINER_SOURCE is undefined. The open call must still exist and must report the
// lacking support, not whether x.mpg can be opened.
TEST(ContainerSource, NotBuilt) {
    ZauSourceError error{};
    EXPECT_EQ(zausource_container_open("x.mpg", &error), nullptr);
    EXPECT_EQ(error.code, ZAUSOURCE_ERR_NO_CONTAINERS);
}

#endif

}  // namespace
