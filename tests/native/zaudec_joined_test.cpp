// zaudec on the files people have: joined files decode to every file's samples, standard input
// and pipes decode as the file does, and damage is decoded through with one warning per damaged
// region and a summary (exit 0), or fails the input with --strict.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

std::string fixture(const char* name) { return read_text(zau_test::test_data_dir() + "/joined/" + name); }

std::vector<int16_t> decoded(ScratchDir& dir, const std::string& input) {
    const std::string out = dir.path("decoded.wav");
    const ChildRun run = run_zaudec({"-q", "-y", "-o", out, input});
    EXPECT_EQ(run.status, 0) << run.err;
    return read_wav(out).samples;
}

TEST(ZaudecJoined, JoinedFilesGiveEveryFilesSamplesAndInfoCountsEveryTrack) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string first = dir.file("first.mp3", fixture("first.mp3"));
    const std::string second = dir.file("second.mp3", fixture("second.mp3"));
    const std::string both = dir.file("both.mp3", fixture("first.mp3") + fixture("second.mp3"));
    std::vector<int16_t> expected = decoded(dir, first);
    const std::vector<int16_t> tail = decoded(dir, second);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_TRUE(decoded(dir, both) == expected);

    const ChildRun info = run_zaudec({"--info", both});
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("  duration: 1.000 s (44100 samples, gapless)\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  tracks: 2\n"), std::string::npos) << info.out;
    // --start counts every track: 0.8 s is 0.2 s into the second file.
    const ChildRun part = run_zaudec({"-q", "--start", "0.8", "-o", dir.path("part.wav"), both});
    EXPECT_EQ(part.status, 0) << part.err;
    const std::vector<int16_t> from(expected.begin() + 35280 * 2, expected.end());
    EXPECT_TRUE(read_wav(dir.path("part.wav")).samples == from);
}

TEST(ZaudecStreams, StandardInputAndAPipeDecodeAsTheFileDoes) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string both = dir.file("both.mp3", fixture("first.mp3") + fixture("second.mp3"));
    const std::vector<int16_t> expected = decoded(dir, both);

    const ChildRun piped = run_zaudec({"-q", "-t", "raw", "-o", "-", "-"}, Stdout::Pipe, both);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));

    const std::string fifo = dir.path("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << read_text(both);
    });
    const ChildRun run = run_zaudec({"-q", "-o", dir.path("fifo.wav"), fifo});
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_wav(dir.path("fifo.wav")).samples == expected);

    // --start on a stream reads forward to the same sample.
    const ChildRun part = run_zaudec({"-q", "--start", "0.8", "-t", "raw", "-o", "-", "-"}, Stdout::Pipe, both);
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(part.out,
              std::string(reinterpret_cast<const char*>(expected.data() + 35280 * 2), (expected.size() - 35280 * 2) * 2));
}

TEST(ZaudecDamage, DamageIsDecodedThroughWithAWarningOrFailsWithStrict) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string clean = fixture("first.mp3") + fixture("second.mp3");
    // 500 bytes of noise without a sync byte, before the first file's 12th frame (its frames are
    // MPEG-1 Layer III at 64 kbit/s and 44.1 kHz, 208 bytes and a padding byte).
    size_t frame = 0;
    for (int k = 0; k < 12; ++k) frame += 208 + ((static_cast<uint8_t>(clean[frame + 2]) >> 1) & 1);
    std::string noisy = clean;
    noisy.insert(frame, std::string(500, '\x55'));
    const std::string input = dir.file("noisy.mp3", noisy);
    const std::string whole = dir.file("whole.mp3", clean);
    const std::string where = "at byte " + std::to_string(frame);

    const ChildRun run = run_zaudec({"-q", "-o", dir.path("noisy.wav"), input});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zaudec: " + input + ": warning: " + where +
                           ": damaged data: skipped 500 bytes that hold no frame (about 2 frames)\n" + "zaudec: " + input +
                           ": warning: 1 damaged region, about 2 frames lost\n");
    // Noise between frames costs nothing.
    EXPECT_TRUE(read_wav(dir.path("noisy.wav")).samples == decoded(dir, whole));

    const ChildRun strict = run_zaudec({"-q", "--strict", "-o", dir.path("strict.wav"), input});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err,
              "zaudec: " + input + ": " + where + ": damaged data: skipped 500 bytes that hold no frame (about 2 frames)\n");
    EXPECT_FALSE(fs::exists(dir.path("strict.wav")));

    // Among the frames copied by --raw-frames, a lone header of another rate and then a lone
    // MPEG-2.5 header, which the decoder takes up and refuses: skipped with a warning, or failing
    // the input with --strict.
    std::string mpeg25 = clean;
    mpeg25.insert(frame, std::string("\xFF\xFB\x94\x00", 4) + std::string(100, '\0') + std::string("\xFF\xE3\x54\x00", 4) +
                             std::string(300, '\0'));
    const std::string refused = dir.file("refused.mp3", mpeg25);
    const ChildRun raw = run_zaudec({"-q", "--raw-frames", "-o", dir.path("refused.mpa"), refused});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.err, "zaudec: " + refused + ": warning: a frame skipped (unsupported stream: MPEG-2.5)\n");
    EXPECT_EQ(run_zaudec({"-q", "--strict", "--raw-frames", "-o", dir.path("refused_strict.mpa"), refused}).status, 1);

    // A change of format is converted with a warning, and refused with --strict.
    const std::string mixed = dir.file("mixed.mp3", fixture("first.mp3") + fixture("other_format.mp3"));
    const std::string change =
        "at byte 5223: the format changes to 22050 Hz, 1 channels (track 2); converted to 44100 Hz, 2 channels";
    const ChildRun converted = run_zaudec({"-q", "-o", dir.path("mixed.wav"), mixed});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, "zaudec: " + mixed + ": warning: " + change + "\n");
    EXPECT_EQ(run_zaudec({"-q", "--strict", "-o", dir.path("mixed_strict.wav"), mixed}).err,
              "zaudec: " + mixed + ": " + change + "\n");
}

}  // namespace
