// zaudec's options: the part of the stream it writes (--start, --duration, gapless trimming),
// conversion, output types and standard output, raw frames, several inputs, --info, and the
// command lines it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <string>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// Runs zaudec as a child process and checks its exit status, its messages and the bytes it writes.
// Most tests go through decode(), which gives each call a new numbered WAV file in the scratch
// directory and reads it back. The expected samples come from a second decoding of the same input
// with other options, or from frame counts known for the fixtures. Counts of samples are per
// channel in the arithmetic, while Wav::samples holds interleaved values, hence the factors for
// channels.
Wav decode(const ScratchDir& dir, const std::string& input, std::vector<std::string> extra = {}) {
    // Shared by all tests of the process, so two decodings in one directory never meet under one
    // name.
    static int counter = 0;
    const std::string output = dir.path("out" + std::to_string(counter++) + ".wav");
    std::vector<std::string> args = {"-q", "-o", output};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(input);
    const ChildRun run = run_zaudec(args);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(run.status, 0) << run.err;
    return read_wav(output);
}

// Where the part's samples begin in the whole decoding (in samples per channel, -1 when they
// are not found within two frames of expected).
int64_t offset_in(const Wav& whole, const Wav& part, int64_t expected, int64_t frame) {
    const size_t ch = static_cast<size_t>(whole.channels);
    // Compares at most 4000 samples per channel (8000 values for stereo). An empty part gives a
    // window of 0, which matches anywhere, so callers must rule that out first.
    const size_t window = std::min<size_t>(part.samples.size(), 4000 * ch);
    // Searches outwards from expected, so in a signal that repeats itself the match nearest to
    // expected is the one returned.
    for (int64_t delta = 0; delta <= 2 * frame; ++delta) {
        for (const int64_t at : {expected - delta, expected + delta}) {
            // The sign is tested before the cast to size_t, which would turn a negative offset
            // into a huge one. The second test keeps the comparison inside the whole decoding.
            if (at < 0 || static_cast<size_t>(at) * ch + window > whole.samples.size()) continue;
            if (std::equal(part.samples.begin(), part.samples.begin() + window, whole.samples.begin() + at * ch)) return at;
        }
    }
    return -1;
}

TEST(ZaudecStart, BeginsAtTheTimeAskedFor) {
    ZAU_REQUIRE_ZAUDEC();
    struct Case {
        std::string input;
        double start;
    };
    std::vector<Case> cases = {{zau_test::source_fixture("tone.mp2"), 0.5}, {zau_test::source_fixture("vbr.mp3"), 1.1}};
    const std::string bench = zau_test::bench_dir();
    if (!bench.empty()) {
        cases.push_back({bench + "/music-44k-192k.mp2", 20.0});  // CBR
        cases.push_back({bench + "/music-44k-vbr.mp3", 20.0});   // VBR
    }
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Wav whole = decode(dir, c.input);
        const Wav part = decode(dir, c.input, {"--start", std::to_string(c.start)});
        // Must come before offset_in, which would report an empty part as found exactly at
        // expected.
        ASSERT_GT(part.samples.size(), 0u);
        // Rounds to the nearest sample, so that a product just below a whole number is not cut
        // down by one: 1.1 s at 44100 Hz gives 48510.
        const int64_t expected = static_cast<int64_t>(c.start * whole.rate + 0.5);
        const int64_t found = offset_in(whole, part, expected, 1152);
        // Within one frame of the time; in fact exactly on its sample.
        ASSERT_GE(found, 0) << "the output is not a part of the whole decoding";
        EXPECT_LE(std::abs(found - expected), 1152);
        EXPECT_EQ(found, expected);
        // Without --duration the part runs to the end of the stream. For vbr.mp3 that leaves 88200
        // - 48510 = 39690 samples per channel.
        EXPECT_EQ(part.samples.size(), whole.samples.size() - static_cast<size_t>(expected * whole.channels));
    }
}

TEST(ZaudecStart, DurationLimitsTheOutputExactly) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const Wav whole = decode(dir, zau_test::source_fixture("tone.mp2"));
    const Wav part = decode(dir, zau_test::source_fixture("tone.mp2"), {"--start", "0.2", "--duration", "0.5"});
    // 0.5 s at 44100 Hz is 22050 samples for each of two channels. It is an ASSERT because the
    // comparison below reads that many values from the whole decoding.
    ASSERT_EQ(part.samples.size(), 22050u * 2);
    // 0.2 s at 44100 Hz is 8820 samples per channel, so the part begins at value 17640.
    const size_t from = 8820 * 2;
    EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.end(), whole.samples.begin() + from));
    // The stream holds 39 * 1152 = 44928 samples, a little over a second. A duration past its end
    // neither pads the output nor fails.
    EXPECT_EQ(decode(dir, zau_test::source_fixture("tone.mp2"), {"--duration", "100"}).samples, whole.samples);
}

TEST(ZaudecGapless, DropsTheInfoFrameDelayAndPaddingUnlessTold) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // vbr.mp3: 2 s at 44.1 kHz; 78 audio frames after the info frame.
    const Wav gapless = decode(dir, zau_test::source_fixture("vbr.mp3"));
    const Wav everything = decode(dir, zau_test::source_fixture("vbr.mp3"), {"--no-gapless"});
    EXPECT_EQ(gapless.samples.size(), 88200u * 2);
    // The 78 audio frames and the info frame, which decodes to a frame of its own when gapless
    // trimming is off: 91008 samples per channel.
    EXPECT_EQ(everything.samples.size(), 79u * 1152 * 2);
    // The gapless output is the whole decoding less the info frame, 576 + 529 samples at the
    // start, and the padding less 529 at the end.
    const size_t skip = (1152 + 576 + 529) * 2;
    // Per channel, 2257 of the 91008 samples are skipped and 88200 compared, which leaves 551 at
    // the end. That is a padding of 1080 less 529.
    EXPECT_TRUE(std::equal(gapless.samples.begin(), gapless.samples.end(), everything.samples.begin() + skip));
    // Layer II has no info frame: nothing is dropped.
    EXPECT_EQ(decode(dir, zau_test::source_fixture("tone.mp2")).samples.size(), 39u * 1152 * 2);
}

TEST(ZaudecRate, ConvertsToTheRateAskedFor) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const Wav converted = decode(dir, zau_test::source_fixture("tone.mp2"), {"--rate", "22050"});
    EXPECT_EQ(converted.rate, 22050);
    EXPECT_EQ(converted.channels, 2);
    // 39 frames of 1152 samples at half the rate.
    EXPECT_NEAR(static_cast<double>(converted.samples.size()) / 2, 39 * 576, 2);
}

TEST(ZaudecOutput, TypesAndStandardOutputCarryTheSameSamples) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string input = zau_test::source_fixture("tone.mp2");
    const Wav wav = decode(dir, input);
    // The samples' bytes as they lie in memory, two to a value. Comparing raw output with them
    // relies on the host having the byte order of that output.
    const std::string pcm(reinterpret_cast<const char*>(wav.samples.data()), wav.samples.size() * 2);
    ASSERT_FALSE(pcm.empty());

    // Here the file name alone selects raw output; the next run has a name that does not say so
    // and selects it with -t.
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("t.raw"), input}).status, 0);
    EXPECT_EQ(read_text(dir.path("t.raw")), pcm);
    ASSERT_EQ(run_zaudec({"-q", "-t", "raw", "-o", dir.path("t.bin"), input}).status, 0);
    EXPECT_EQ(read_text(dir.path("t.bin")), pcm);
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("t.flac"), input}).status, 0);
    // Only the signature is checked for FLAC and AIFF, not the samples.
    EXPECT_EQ(read_text(dir.path("t.flac")).substr(0, 4), "fLaC");
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("t.aiff"), input}).status, 0);
    const std::string aiff = read_text(dir.path("t.aiff"));
    EXPECT_EQ(aiff.substr(0, 4), "FORM");
    // In an AIFF file a four-byte size lies between FORM and the form type, so the type begins at
    // byte 8.
    EXPECT_EQ(aiff.substr(8, 4), "AIFF");

    // Standard output: a pipe (WAV is then completed in a temporary file first), a regular file.
    const ChildRun piped = run_zaudec({"-q", "-o", "-", input}, Stdout::Pipe);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(parse_wav(piped.out).samples, wav.samples);
    const ChildRun filed = run_zaudec({"-q", "-o", "-", input}, Stdout::File);
    ASSERT_EQ(filed.status, 0) << filed.err;
    EXPECT_EQ(parse_wav(filed.out).samples, wav.samples);
    // Raw output has no header, so the bytes themselves can be compared instead of parsed samples.
    const ChildRun raw = run_zaudec({"-q", "-t", "raw", "-o", "-", input}, Stdout::Pipe);
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(raw.out, pcm);
}

TEST(ZaudecOutput, APathThatNamesAPipeIsWrittenNotReplaced) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string input = zau_test::source_fixture("tone.mp2");
    const Wav wav = decode(dir, input);
    const std::string fifo = dir.path("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing until zaudec is done, so that the reader never waits for a writer
    // that does not come.
    const int held = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    std::string received;
    // The reader has to run beside zaudec: the output is about 180 kB, more than a pipe usually
    // holds, so a writer without a reader would block.
    std::thread reader([&] { received = read_text(fifo); });
    const ChildRun run = run_zaudec({"-q", "-o", fifo, input});
    // Must come before the join. The reader sees the end of the data only when every writing end
    // is closed, and this descriptor is one of them.
    close(held);
    reader.join();
    // Checked only after the join, since a failing ASSERT returns at once and destroying a thread
    // that is still joinable ends the process.
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info;
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced by a file";
    EXPECT_EQ(parse_wav(received).samples, wav.samples);
}

TEST(ZaudecOutput, RawFramesAreTheStreamsFrames) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string frames = read_text(zau_test::source_fixture("tone.mp2"));
    // An ID3v1 tag is 128 bytes long and begins with TAG: 3 + 125. One such block stands before
    // the frames and one after them.
    const std::string tagged =
        dir.file("tagged.mp2", std::string("TAG") + std::string(125, 'x') + frames + "TAG" + std::string(125, 'y'));
    const ChildRun run = run_zaudec({"-q", "--raw-frames", "-o", "-", zau_test::source_fixture("tone.mp2")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The fixture consists of frames alone, so extracting them gives back the file byte for byte.
    EXPECT_EQ(run.out, frames);
    ASSERT_EQ(run_zaudec({"-q", "--raw-frames", tagged}).status, 0);
    // Default name: the input's, with .mpa.
    const std::string extracted = read_text(dir.path("tagged.mpa"));
    // Either block left in the output would make it 128 bytes longer.
    EXPECT_EQ(extracted.size(), frames.size());
}

TEST(ZaudecInputs, SeveralInputsDecodeInParallelToOneOutputEach) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string out = dir.path("out");
    // zaudec takes only an existing directory for -d, as the refusals below show.
    fs::create_directories(out);
    const std::vector<std::string> inputs = {zau_test::source_fixture("tone.mp2"), zau_test::source_fixture("vbr.mp3"),
                                             zau_test::source_fixture("two_streams.mpg"),
                                             zau_test::source_fixture("one_mpeg_one_ac3.ts")};
    // Four inputs for three jobs, so there are more files than can be decoded at once.
    std::vector<std::string> args = {"-q", "-j", "3", "-d", out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ChildRun run = run_zaudec(args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::string name = fs::path(input).stem().string() + ".wav";
        // Each parallel output must equal what a run with that input alone writes, so samples
        // mixed up between jobs would show.
        EXPECT_EQ(read_wav(out + "/" + name).samples, decode(dir, input).samples);
    }
}

TEST(ZaudecReports, InfoDescribesTheStream) {
    ZAU_REQUIRE_ZAUDEC();
    const ChildRun run = run_zaudec({"--info", zau_test::source_fixture("vbr.mp3"), zau_test::source_fixture("tone.mp2")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each text is sought anywhere in the joint report of both files. The leading spaces and the
    // newline pin a whole line; the info frame's text stops before the padding, whose value is
    // left open.
    for (const char* line :
         {"  format: MPEG-1 Layer III\n", "  sampling rate: 44100 Hz\n", "  channels: 2 (joint stereo)\n",
          "  duration: 2.000 s (88200 samples, gapless)\n", "  frames: 78\n", "  info frame: LAME3.100, delay 576, padding",
          "  format: MPEG-1 Layer II\n", "  bit rate: 96 kbit/s\n", "  frames: 39\n", "  channels: 2 (stereo)\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

TEST(ZaudecUsage, RefusesCommandLinesItCannotFollow) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // Copies, so that a command line taken by mistake writes nothing beside the fixtures.
    const std::string a = dir.file("a.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    const std::string b = dir.file("b.mp3", read_text(zau_test::source_fixture("vbr.mp3")));
    fs::create_directories(dir.path("sub"));
    const std::string copy = dir.file("sub/a.mp2", read_text(a));
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line; empty: not checked
    };
    // Limits are tried just outside their range, such as 48001 for a maximum of 48000. The last
    // three cases check only the status and the hint: two inputs that would both become sub/a.wav,
    // an output that is its own input, and an output that is a directory.
    const std::vector<Case> cases = {
        {{}, "zaudec: no input file\n"},
        {{"--bogus", a}, "zaudec: The following argument was not expected: --bogus\n"},
        {{"-o", "x.wav", a, b}, "zaudec: -o names one output, but there are several inputs (use -d)\n"},
        {{"--stream", "0x1E0", a}, "zaudec: --stream 0x1E0: not a stream id (0x1C0 to 0x1DF, or 0x1BD)\n"},
        {{"--stream", "audio", a}, "zaudec: --stream audio: not a stream id (0x1C0 to 0x1DF, or 0x1BD)\n"},
        {{"--rate", "48001", a}, "zaudec: --rate must lie between 1 and 48000 Hz\n"},
        {{"--rate", "0", a}, "zaudec: --rate must lie between 1 and 48000 Hz\n"},
        {{"--start", "-1", a}, "zaudec: --start must be 0 or more seconds\n"},
        {{"--duration", "0", a}, "zaudec: --duration must be more than 0 seconds\n"},
        {{"-t", "mp4", a}, "zaudec: --type mp4: not one of wav, flac, aiff, raw\n"},
        {{"--raw-frames", "--rate", "8000", a}, "zaudec: --rate does not apply to --raw-frames\n"},
        {{"-j", "0", a}, "zaudec: -j must be at least 1\n"},
        {{"-d", a, b}, "zaudec: -d " + a + ": not a directory\n"},
        {{"-d", dir.path("sub"), a, copy}, ""},
        {{"--raw-frames", "-o", copy, copy}, ""},
        {{"-o", dir.path("sub"), a}, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const ChildRun run = run_zaudec(c.args);
        EXPECT_EQ(run.status, 2);
        if (!c.message.empty()) {
            // Takes the text up to and including the first newline. Without a newline, npos + 1
            // wraps to 0 and the empty string fails the comparison.
            EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
        }
        EXPECT_NE(run.err.find("Run 'zaudec --help' for the options."), std::string::npos);
    }
    // One case named this file as both input and output; the refusal must come before anything is
    // written to it.
    EXPECT_EQ(read_text(copy), read_text(a));
    EXPECT_EQ(run_zaudec({"--help"}).status, 0);
}

}  // namespace
