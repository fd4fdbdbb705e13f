// Inputs zaudec cannot decode: each ends with status 1 and one line that names the file and the
// cause, and leaves no output behind (unless --keep-partial asks for what could be decoded). A
// cut stream is one of them only with --strict; else it is decoded with a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// A xorshift generator with a fixed start, so every run gets the same bytes. The start must not be
// zero, since the shifts and xors would then yield zeros for ever.
std::string noise(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 2463534242u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

// The figures follow from truncated_tone: ten whole frames end at byte 3134, 100 more bytes make
// 3234, and the eleventh frame of 314 bytes lacks 214.
const std::string kCutMessage =
    "at byte 3234: truncated: the data ends inside the last frame; its missing 214 bytes are decoded as zeros";

// tone.mp2 cut 100 bytes into its eleventh frame (its frames are 313 or 314 bytes long).
std::string truncated_tone() {
    const std::string tone = read_text(zau_test::source_fixture("tone.mp2"));
    size_t at = 0;
    // Each search starts one byte past the last header, so the first one already finds the second
    // frame and the tenth the eleventh. A header must stand at byte 0 for that.
    for (int frame = 0; frame < 10; ++frame) at = tone.find("\xFF\xFD", at + 1);
    return tone.substr(0, at + 100);
}

TEST(ZaudecBadInput, EachFailsWithItsMessageAndLeavesNoOutput) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    fs::create_directories(dir.path("in/folder.mp3"));
    // out is made beforehand and lies beside in, so these two are all that the scratch folder may
    // hold after a run.
    fs::create_directories(dir.path("out"));
    struct Case {
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {dir.path("in/missing.mp3"), "cannot open: No such file or directory"},
        {dir.path("in/folder.mp3"), "is a directory"},
        {dir.file("in/empty.mp3", ""), "empty file"},
        {dir.file("in/noise.mp3", noise(100000)), "no MPEG audio stream found"},
        {dir.file("in/cut.mp2", truncated_tone()), kCutMessage},
        {zau_test::source_fixture("mpeg25.mp3"), "unsupported stream: MPEG-2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildRun run = run_zaudec({"-q", "--strict", "-d", dir.path("out"), c.input});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zaudec: " + c.input + ": " + c.message + "\n");
        EXPECT_TRUE(dir.names().size() == 2 && fs::is_empty(dir.path("out"))) << "something was left in the output folder";
        // --info fails alike, except on the cut stream, whose frames it describes.
        const ChildRun info = run_zaudec({"--info", c.input});
        // Only the cut file has frames to describe; its count of 11 includes the incomplete one.
        const bool described = c.message == kCutMessage;
        EXPECT_EQ(info.status, described ? 0 : 1);
        if (described) {
            EXPECT_NE(info.out.find("  frames: 11\n  damage: truncated: the data ends inside a frame\n"), std::string::npos)
                << info.out;
        } else {
            EXPECT_EQ(info.err, "zaudec: " + c.input + ": " + c.message + "\n");
        }
    }
}

TEST(ZaudecBadInput, KeepPartialKeepsWhatWasDecoded) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string cut = dir.file("cut.mp2", truncated_tone());
    const ChildRun run = run_zaudec({"-q", "--strict", "--keep-partial", cut});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zaudec: " + cut + ": " + kCutMessage + " (partial output kept in " + dir.path("cut.wav") + ")\n");
    // With --strict the cut frame is not written, so the kept file holds the ten whole ones: 10 *
    // 1152 samples in 2 channels, 23040 values.
    EXPECT_EQ(read_wav(dir.path("cut.wav")).samples.size(), 10u * 1152 * 2);
}

// The same bytes as in the strict tests: without --strict the damage turns from an error into two
// warning lines, and the status is 0.
TEST(ZaudecBadInput, ACutStreamIsDecodedWithAWarning) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string cut = dir.file("cut.mp2", truncated_tone());
    const ChildRun run = run_zaudec({"-q", cut});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zaudec: " + cut + ": warning: " + kCutMessage + "\nzaudec: " + cut +
                           ": warning: 1 damaged region, no frame lost\n");
    // The ten whole frames and the cut one, completed with zeros.
    EXPECT_EQ(read_wav(dir.path("cut.wav")).samples.size(), 11u * 1152 * 2);
}

TEST(ZaudecBadInput, OtherInputsAreDecodedAllTheSame) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // A copy, because the output goes beside the input and would otherwise land among the
    // fixtures.
    const std::string good = dir.file("good.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    const std::string bad = dir.file("bad.mp2", noise(5000));
    // The bad file comes first, so its failure must not keep the good one from being decoded; the
    // status still reports it.
    const ChildRun run = run_zaudec({"-q", "-j", "2", bad, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zaudec: " + bad + ": no MPEG audio stream found\n");
    EXPECT_EQ(read_wav(dir.path("good.wav")).samples.size(), 39u * 1152 * 2);
    EXPECT_FALSE(fs::exists(dir.path("bad.wav")));
}

// The output's folder is created neither here nor by zaudec; the message names the input first,
// then the output with the cause.
TEST(ZaudecBadOutput, AnOutputThatCannotBeWrittenFailsTheInput) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string input = zau_test::source_fixture("tone.mp2");
    const std::string output = dir.path("missing/out.wav");
    const ChildRun run = run_zaudec({"-q", "-o", output, input});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zaudec: " + input + ": cannot write " + output + ": No such file or directory\n");
}

}  // namespace
