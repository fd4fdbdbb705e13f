// zaudec as a command: times and their limits, output types and names, the -d folder, the
// overwrite policy, temporary files after signals and a closed pipe, audio refused on a
// terminal, the progress bar, --info --json, --version.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// Runs the zaudec program as a child process and checks what a user or script sees: exit status,
// exact error text, and the files left in a scratch folder. Most tests call run_zaudec and read
// the result back with read_wav or read_text. Three helpers start a child themselves: one gives it
// a pipe and a signal, one a pseudo-terminal of a chosen width, and one runs python3 as an
// independent JSON reader. In the cases here, status 2 goes with refused arguments and 1 with an
// input that failed. first_line keeps the line end, and gives an empty string for text without
// one, because npos + 1 wraps to 0.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// tone.mp2: 44.1 kHz stereo, 39 frames (44928 samples per channel).
TEST(ZaudecTimes, SecondsAndClockTimesAreTakenAndMalformedOnesRefused) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    struct Good {
        const char* text;
        size_t samples;  // per channel, for --duration text
    };
    // The expected counts are seconds times 44100: 0.25 s is 11025 and 0.1 s is 4410. The list
    // mixes plain seconds, an exponent, and clock times with one or two digits in the leading
    // field.
    const std::vector<Good> good = {{"0.5", 22050},      {".5", 22050},       {"5e-1", 22050}, {"0:00.5", 22050},
                                    {"00:00.25", 11025}, {"0:00:00.1", 4410}, {"1", 44100},    {"00:01", 44100}};
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        // The element's position in the vector gives each case a file of its own, d0.wav to
        // d7.wav. With one shared name the second run would be refused, as an existing output is
        // kept without -y.
        const std::string out = dir.path(std::string("d") + std::to_string(&g - good.data()) + ".wav");
        const ChildRun run = run_zaudec({"-q", "--duration", g.text, "-o", out, zau_test::source_fixture("tone.mp2")});
        ASSERT_EQ(run.status, 0) << run.err;
        // The samples are interleaved stereo, so the vector holds two values for each sample per
        // channel: 44100 for half a second.
        EXPECT_EQ(read_wav(out).samples.size(), 2 * g.samples);
    }
    // --start takes the same forms: 0:00.5 begins where 0.5 does.
    ASSERT_EQ(run_zaudec({"-q", "--start", "0.5", "-o", dir.path("s1.wav"), zau_test::source_fixture("tone.mp2")}).status, 0);
    ASSERT_EQ(run_zaudec({"-q", "--start", "00:00.500", "-o", dir.path("s2.wav"), zau_test::source_fixture("tone.mp2")}).status,
              0);
    EXPECT_EQ(read_wav(dir.path("s1.wav")).samples, read_wav(dir.path("s2.wav")).samples);

    // Each text breaks one rule: a seconds field of one digit or above 59, a fraction in the
    // minutes, four fields, an exponent without digits. Others, such as inf, nan, 0x10 and a
    // leading space, are forms that C's strtod would accept.
    for (const char* bad : {"abc", "1:2", "1:60", "1:00:60", "0:61.0", "1.5:00", "1:00:00:00", "1e", "inf", "nan", "0x10", "1,5",
                            " 1", "1 ", "::"}) {
        SCOPED_TRACE(bad);
        for (const char* option : {"--start", "--duration"}) {
            const ChildRun run = run_zaudec({option, bad, "-o", dir.path("bad.wav"), zau_test::source_fixture("tone.mp2")});
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(first_line(run.err),
                      std::string("zaudec: ") + option + " " + bad + ": not a time (seconds, or [hh:]mm:ss[.fff])\n");
        }
    }
    // All 30 runs name the same output, so one check after the loops covers them.
    EXPECT_FALSE(fs::exists(dir.path("bad.wav")));
}

// The cases separate two kinds of refusal: a value refused as an argument (status 2) and a valid
// time that lies past this stream's end (status 1).
TEST(ZaudecLimits, TimesBeyondTheRangeOrTheStreamAreRefused) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string input = zau_test::source_fixture("tone.mp2");
    // 1e400 overflows a double, yet must get the same message as 1e19. At 44.1 kHz 3e14 s is about
    // 1.3e19 samples, more than a signed 64-bit count holds, while 1e12 s is 4.41e16 and fits.
    // 1e10 is under the limit, so it reaches the stream, which lasts only about 1.02 s (44928 /
    // 44100).
    const std::vector<Case> cases = {
        {{"--start", "1e19"}, 2, "zaudec: --start 1e19: more than the longest time, 1e12 seconds\n"},
        {{"--start", "1e400"}, 2, "zaudec: --start 1e400: more than the longest time, 1e12 seconds\n"},
        {{"--duration", "3e14"}, 2, "zaudec: --duration 3e14: more than the longest time, 1e12 seconds\n"},
        {{"--start", "1e10"}, 1, "zaudec: " + input + ": nothing to decode from 1e+10 s on\n"},
        {{"--start", "5"}, 1, "zaudec: " + input + ": nothing to decode from 5 s on\n"},
        {{"--start", "-1"}, 2, "zaudec: --start must be 0 or more seconds\n"},
        {{"--duration", "0:00"}, 2, "zaudec: --duration must be more than 0 seconds\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "-o", dir.path("out.wav"), input});
        const ChildRun run = run_zaudec(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(first_line(run.err), c.message);
        // The input lies outside the scratch folder, so an empty folder means that neither the
        // output nor a temporary file beside it remains.
        EXPECT_TRUE(dir.names().empty()) << "an output was left";
    }
    // A duration past the end is the rest of the stream.
    ASSERT_EQ(run_zaudec({"-q", "--duration", "1e11", "-o", dir.path("all.wav"), input}).status, 0);
    EXPECT_EQ(read_wav(dir.path("all.wav")).samples.size(), 2u * 44928);
}

// An explicit -t wins over the extension, and the extension decides when there is no -t. Both are
// matched without regard to case.
TEST(ZaudecOutputTypes, ComeFromTheTypeOrTheExtensionInAnyCase) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string input = zau_test::source_fixture("tone.mp2");
    struct Case {
        std::vector<std::string> args;
        const char* name;
        std::string magic;  // the output's first bytes; empty: raw PCM
    };
    // The h.flac case sets the two sources against each other: -t wav must give a RIFF file under
    // a .flac name. In a.bin, d and f.x the name says nothing usable, so the type comes from -t
    // alone.
    const std::vector<Case> cases = {
        {{"-t", "FLAC"}, "a.bin", "fLaC"},
        {{}, "b.FLAC", "fLaC"},
        {{}, "c.Wav", "RIFF"},
        {{"-t", "Aiff"}, "d", "FORM"},
        {{}, "e.AIF", "FORM"},
        {{"-t", "Raw"}, "f.x", ""},
        {{}, "g.PCM", ""},
        {{"-t", "wav"}, "h.flac", "RIFF"},
    };
    // The reference for the raw cases is the sample data of a WAV made from the same input, viewed
    // as bytes, two for each 16-bit sample. The comma operator makes the run finish before
    // read_wav opens its file.
    const std::string pcm = [&] {
        const Wav wav = read_wav((run_zaudec({"-q", "-o", dir.path("ref.wav"), input}), dir.path("ref.wav")));
        return std::string(reinterpret_cast<const char*>(wav.samples.data()), wav.samples.size() * 2);
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "-o", dir.path(c.name), input});
        const ChildRun run = run_zaudec(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string bytes = read_text(dir.path(c.name));
        // Raw PCM has no signature to look for, so the whole output is compared; a header or a
        // single lost sample would show.
        if (c.magic.empty()) {
            EXPECT_EQ(bytes, pcm);
        } else {
            EXPECT_EQ(bytes.substr(0, 4), c.magic);
        }
    }
    // x.wave shows that the whole extension has to match, not just its beginning. Without -t there
    // is nothing to fall back on, so the run ends before a file is made.
    for (const char* name : {"x.mp4", "x.wave", "noextension"}) {
        SCOPED_TRACE(name);
        const ChildRun run = run_zaudec({"-q", "-o", dir.path(name), input});
        EXPECT_EQ(run.status, 2);
        // Only the start of the message and the list of types are fixed here; the reason between
        // them may be worded differently for each name.
        EXPECT_NE(first_line(run.err).find("zaudec: -o " + dir.path(name) + ": "), std::string::npos) << run.err;
        EXPECT_NE(first_line(run.err).find("(use -t wav, flac, aiff, raw)"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir.path(name)));
    }
}

// A plain PCM WAV: the RIFF and data sizes, and the JUNK chunk that an output past 4 GiB turns
// into RF64's ds64 chunk.
TEST(ZaudecOutputTypes, WavIsPlainPcmWithRoomForRf64Sizes) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    ASSERT_EQ(run_zaudec({"-q", "-o", dir.path("t.wav"), zau_test::source_fixture("tone.mp2")}).status, 0);
    const std::string bytes = read_text(dir.path("t.wav"));
    // The header is 12 bytes of RIFF, 8 + 28 of JUNK, 8 + 16 of fmt and 8 of data header, 80 in
    // all. The offsets below follow from it: JUNK at 12, fmt at 48, data at 72. A change to any
    // chunk's size moves those after it.
    ASSERT_EQ(bytes.size(), 80u + 44928 * 4);
    // Reads a little-endian number from its highest byte down, whatever the host's byte order. The
    // cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the upper bits.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // A RIFF size leaves out the 8 bytes of its own id and size field, so a file of 179792 bytes
    // says 179784.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(12, 4), "JUNK");
    // 28 bytes is a ds64 chunk with an empty table: three 64-bit sizes and a 32-bit table length.
    // With another size the chunk could not be rewritten in place.
    EXPECT_EQ(u32(16), 28u);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(u32(52), 16u);
    // The format tag is the low half of this word; the high half is the channel count, which the
    // mask drops.
    EXPECT_EQ(u32(56) & 0xFFFF, 1u) << "not WAVE_FORMAT_PCM";
    EXPECT_EQ(bytes.substr(72, 4), "data");
    EXPECT_EQ(u32(76), 44928u * 4);
}

TEST(ZaudecOutputs, TheOutputFolderIsMade) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // None of the three levels exists yet, so the parents have to be made as well as the last
    // folder.
    const std::string folder = dir.path("new/nested/folder");
    const ChildRun run =
        run_zaudec({"-q", "-d", folder, zau_test::source_fixture("tone.mp2"), zau_test::source_fixture("vbr.mp3")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(folder + "/tone.wav"));
    EXPECT_TRUE(fs::exists(folder + "/vbr.wav"));
}

// As ffmpeg without -y: an output that exists is kept and its input fails; -y replaces it.
TEST(ZaudecOutputs, AnExistingOutputIsKeptUnlessYIsGiven) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // The inputs are copied into the scratch folder because, without -o or -d, the output goes
    // beside its input.
    const std::string input = dir.file("in.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    const std::string other = dir.file("other.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    const std::string kept = dir.file("in.wav", "keep me");
    const ChildRun refused = run_zaudec({"-q", input, other});
    EXPECT_EQ(refused.status, 1);
    // Comparing all of the error text also shows that the second input raised no message.
    EXPECT_EQ(refused.err, "zaudec: " + input + ": " + kept + " exists (-y replaces it)\n");
    EXPECT_EQ(read_text(kept), "keep me");
    // other.wav shows that the run goes on after the refused input, and the exact list leaves no
    // room for a temporary file.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.mp2", "in.wav", "other.mp2", "other.wav"}));

    for (const char* flag : {"-y", "--overwrite"}) {
        // Puts the old contents back for each flag, so that --overwrite does not merely meet the
        // file that -y has just written.
        fs::remove(kept);
        dir.file("in.wav", "replace me");
        const ChildRun replaced = run_zaudec({"-q", flag, input});
        ASSERT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(read_wav(kept).samples.size(), 2u * 44928);
    }
}

// An output name near the limit (255 bytes) still gets a temporary file of its own beside it.
TEST(ZaudecOutputs, NamesNearTheFileNameLimitAreWritten) {
    ZAU_REQUIRE_ZAUDEC();
    // Appending even a short suffix to a 255-byte name would pass the limit, so the temporary name
    // cannot simply be the output name with something added.
    for (size_t length : {241, 250, 255}) {
        SCOPED_TRACE(length);
        ScratchDir dir;
        // Both extensions take 4 bytes, so input and output names have exactly the wanted length:
        // 251 letters and .wav make 255.
        const std::string stem(length - 4, 'n');
        const std::string input = dir.file(stem + ".mp2", read_text(zau_test::source_fixture("tone.mp2")));
        const ChildRun run = run_zaudec({"-q", input});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{stem + ".mp2", stem + ".wav"}));
    }
}

// Runs zaudec -o - with standard output into a pipe and TMPDIR set; once the output begins, a
// signal is sent (then the rest is read), or the pipe is closed.
struct PipedRun {
    // Stays -1 when the pipe or the child could not be made, and is also -1 when a signal kills
    // the child outright. An expected 130 is therefore met only if zaudec exits by itself with
    // that code.
    int status = -1;
    bool temporary_seen = false;  // a temporary file existed while the output was being sent
    size_t received = 0;          // bytes of output read
    std::string err;
};

// The first byte read is the synchronising point: the output has begun, but a long one cannot have
// finished, since the pipe is too small for it. With signal_number 0 nothing more is read and the
// pipe is closed. The caller must pass an existing, empty tmpdir.
PipedRun run_into_pipe(const std::vector<std::string>& args, const std::string& tmpdir, int signal_number) {
    PipedRun result;
    std::vector<std::string> argv_text = {zaudec_path()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_text, which must not grow or change from here until the child
    // is started. The same holds for env_text below.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {"TMPDIR=" + tmpdir};
    for (char** e = environ; *e; ++e) {
        // Drops an inherited TMPDIR, so that the child finds one entry only, the one put in first.
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env_text.push_back(*e);
    }
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    // Kept beside tmpdir and not in it, so that anything found in tmpdir is a temporary file of
    // the child's.
    const std::string err_path = tmpdir + "/../stderr.txt";
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The child must hold no spare copy of either end. With the read end still open in the child,
    // closing ours would not break the pipe and the child would block instead of failing.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end is open, the read loop below would never see the end of the
    // output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    char first = 0;
    const ssize_t got = read(fds[0], &first, 1);
    // Looked at while the child still has output to send, so a temporary file that is deleted only
    // at the end is caught here.
    result.temporary_seen = got == 1 && !fs::is_empty(tmpdir);
    result.received = got == 1 ? 1 : 0;
    if (signal_number != 0) {
        // After the signal the pipe is read to its end, so received counts everything that got
        // out, including what the pipe already held.
        kill(pid, signal_number);
        char buffer[1 << 16];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.received += static_cast<size_t>(n);
    }
    // In the case without a signal this is the event under test: the child's next write finds no
    // reader.
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = read_text(err_path);
    return result;
}

// WAV to a pipe is made in a temporary file first (its header is completed at the end); the
// temporary file is gone however the output ends. Raw PCM streams as it comes. A signal ends the
// output: less than all of it arrives.
TEST(ZaudecSignals, OutputsToAPipeEndAtASignalOrAClosedPipeAndLeaveNoTemporaryFile) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    // Ten copies of tone.mp2: 1.8 MB of PCM, far more than a pipe holds.
    std::string stream;
    for (int i = 0; i < 10; ++i) stream += read_text(zau_test::source_fixture("tone.mp2"));
    const std::string input = dir.file("long.mp2", stream);
    // 10 x 44928 samples x 4 bytes is 1797120. The WAV header would come on top, so staying below
    // this figure proves a cut for both types.
    const size_t pcm_bytes = 10u * 44928 * 4;
    const std::string tmpdir = dir.path("tmp");
    fs::create_directories(tmpdir);
    struct Case {
        const char* type;
        int signal_number;  // 0: the reader closes the pipe
        int status;
    };
    // The expected status is 128 plus the signal's number, as shells report it, so SIGINT (2)
    // gives 130. A closed pipe counts as SIGPIPE.
    const std::vector<Case> cases = {{"wav", 0, 128 + SIGPIPE},     {"wav", SIGINT, 130},      {"wav", SIGTERM, 128 + SIGTERM},
                                     {"wav", SIGHUP, 128 + SIGHUP}, {"raw", 0, 128 + SIGPIPE}, {"raw", SIGINT, 130},
                                     {"raw", SIGHUP, 128 + SIGHUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ", signal " + std::to_string(c.signal_number));
        const PipedRun run = run_into_pipe({"-q", "-t", c.type, "-o", "-", input}, tmpdir, c.signal_number);
        if (std::string(c.type) == "wav") {
            EXPECT_TRUE(run.temporary_seen) << "the test did not catch the temporary file";
        }
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_LT(run.received, pcm_bytes) << "the output went on after the signal";
        EXPECT_TRUE(fs::is_empty(tmpdir)) << "a temporary file was left";
    }
}

// Runs zaudec on a terminal of the given width (standard output and error both on it) and
// returns what it showed.
std::string run_on_terminal(const std::vector<std::string>& args, unsigned short columns, int* status) {
    // The argument list is complete before the fork, so the child has nothing left to do but
    // execv.
    std::vector<std::string> argv_text = {zaudec_path()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
        execv(argv[0], argv.data());
        // _exit and not return, or a failed execv would leave a second copy of the test program
        // running the remaining tests.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Reads until the terminal closes, which Linux reports as EIO rather than as an end of file.
    // When forkpty failed, pid is -1 and the loop is not entered.
    for (ssize_t n; pid > 0 && (n = read(terminal, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            shown.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;  // EIO: the child is gone
    }
    if (terminal >= 0) close(terminal);
    int wait_status = 0;
    while (pid > 0 && waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    *status = pid > 0 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return shown;
}

TEST(ZaudecTerminal, AudioIsNotWrittenToATerminal) {
    ZAU_REQUIRE_ZAUDEC();
    // Raw PCM, the default type and copied frames are each tried, since the refusal has to hold
    // for all three.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"-t", "raw"}, std::vector<std::string>{}, std::vector<std::string>{"--raw-frames"}}) {
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"-q", "-o", "-", zau_test::source_fixture("tone.mp2")});
        int status = 0;
        const std::string shown = run_on_terminal(args, 200, &status);
        EXPECT_EQ(status, 1);
        // Searched for and not compared, because the terminal turns the line end into a carriage
        // return and a line feed.
        EXPECT_NE(shown.find("zaudec: " + zau_test::source_fixture("tone.mp2") +
                             ": standard output is a terminal: send the audio to a file or a "
                             "pipe (-o FILE, or | aplay)"),
                  std::string::npos)
            << shown;
        // The decoded audio would be about 180 kB, so a small bound is enough to tell the message
        // alone from any leak of audio.
        EXPECT_LT(shown.size(), 400u) << "audio reached the terminal";
    }
}

// The bar's drawings: what stands between carriage returns and line ends, without the
// clear-to-end-of-line sequence.
std::vector<std::string> drawings(const std::string& shown) {
    // The last element is the drawing being collected and may be empty; a separator opens a new
    // one only when it is not. "\r10%\033[K\r20%\n" thus gives "10%" and "20%", and runs of
    // separators add nothing.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 3, "\033[K") == 0) {
            // Two steps here and one from the loop pass over the three bytes of the sequence.
            i += 2;
        } else if (shown[i] == '\r' || shown[i] == '\n') {
            if (!parts.back().empty()) parts.emplace_back();
        } else {
            parts.back() += shown[i];
        }
    }
    // Removes the element left open by a closing line end; a text without drawings gives an empty
    // list.
    if (parts.back().empty()) parts.pop_back();
    return parts;
}

TEST(ZaudecProgress, FitsNarrowTerminalsAndShowsAFailureBelow100Percent) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    const std::string missing = dir.path("missing.mp3");
    struct Case {
        std::vector<std::string> inputs;
        const char* last;  // in the last drawing
        bool complete;
    };
    const std::vector<Case> cases = {{{zau_test::source_fixture("tone.mp2"), missing}, "1 failed", false},
                                     {{zau_test::source_fixture("tone.mp2"), zau_test::source_fixture("vbr.mp3")}, "done", true}};
    for (const Case& c : cases) {
        for (unsigned short columns : {20, 40, 80, 160}) {
            SCOPED_TRACE(std::string(c.last) + ", " + std::to_string(columns) + " columns");
            // -y is needed because every width writes the same names into the same folder. One job
            // at a time keeps the inputs in order, so the missing one comes last.
            std::vector<std::string> args = {"-y", "-j", "1", "-d", dir.path("out")};
            args.insert(args.end(), c.inputs.begin(), c.inputs.end());
            int status = 0;
            const std::vector<std::string> lines = drawings(run_on_terminal(args, columns, &status));
            EXPECT_EQ(status, c.complete ? 0 : 1);
            ASSERT_FALSE(lines.empty());
            for (const std::string& line : lines) {
                // Messages may be longer than the terminal is wide, so only the bar's own drawings
                // are measured. They must stay under the full width, and size() counts bytes, so a
                // multi-byte character counts for more than its column.
                if (line.rfind("zaudec: ", 0) != 0) {
                    EXPECT_LT(line.size(), columns) << line;
                }
            }
            const std::string& last = lines.back();
            // At 20 columns there may be no room for the closing words, so they are required from
            // 40 on; the check of 100% below holds at every width, in both directions.
            if (columns >= 40) {
                EXPECT_NE(last.find(c.last), std::string::npos) << last;
            }
            EXPECT_EQ(last.find("100%") != std::string::npos, c.complete) << last;
        }
    }
}

// Runs python3 with the arguments; skipped by the caller when there is none.
ChildRun run_python(const std::vector<std::string>& args) {
    ChildRun run;
    std::vector<std::string> argv_text = {"/usr/bin/python3"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Standard error shares the pipe, so a Python traceback ends up in out, where the failed
    // comparison prints it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (spawned == 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 stands for a python3 that could not be started or did not exit normally.
    run.status = spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ZaudecReports, InfoJsonIsValidAndKeepsOddNames) {
    ZAU_REQUIRE_ZAUDEC();
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    ScratchDir dir;
    // Holds what JSON must escape (a quote, a backslash, control characters) and a valid two-byte
    // UTF-8 letter, which has to come back unchanged.
    const std::string odd =
        dir.file("quote\" back\\slash \x01 tab\t \xc3\xa9.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    // The byte 0xFF cannot occur in UTF-8, so this name cannot be kept as it is; the report must
    // carry U+FFFD in its place to stay readable.
    const std::string invalid = dir.file("bad \xff byte.mp2", read_text(zau_test::source_fixture("tone.mp2")));
    const std::string tagged = zau_test::test_data_dir() + "/tags/id3v23_unsync.mp3";
    const ChildRun run =
        run_zaudec({"--info", "--json", zau_test::source_fixture("vbr.mp3"), odd, invalid, dir.path("missing.mp3"), tagged});
    // The missing file makes the status 1, but the tagged file after it is still reported, and the
    // failure has its own entry in the JSON.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zaudec: " + dir.path("missing.mp3") + ": cannot open: No such file or directory\n");
    const std::string json = dir.file("info.json", run.out);
    // Python opens the report strictly as UTF-8, so a bad byte or escape fails the run. The odd
    // path is passed as an argument and compared inside Python, which avoids a second round of
    // escaping here. For vbr.mp3, 88200 samples at 44.1 kHz are the expected 2.0 s.
    const ChildRun parsed = run_python({"-c",
                                        "import json, sys\n"
                                        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                        "print(len(d), d[0]['duration'], d[0]['samples'], d[0]['gapless'], d[0]['layer'],\n"
                                        "      d[0]['info_frame']['name'], d[1]['path'] == sys.argv[2], d[1]['info_frame'],\n"
                                        "      d[2]['path'].endswith('bad \\ufffd byte.mp2'), d[3]['error'])\n"
                                        "print(d[4]['tag_forms'], [t['value'] for t in d[4]['tags'] if t['key'] == 'TITLE'])\n",
                                        json, odd});
    EXPECT_EQ(parsed.status, 0) << parsed.out << "\n" << run.out;
    EXPECT_EQ(parsed.out,
              "5 2.0 88200 True 3 LAME3.100 True None True cannot open: No such file or directory\n"
              "ID3v2.3 ['Tagged Tone']\n");
}

TEST(ZaudecReports, InfoAndListStreamsGiveTheSameDuration) {
    ZAU_REQUIRE_ZAUDEC();
    for (const char* name : {"tone.mp2", "vbr.mp3", "two_streams.mpg", "one_mpeg_one_ac3.ts"}) {
        SCOPED_TRACE(name);
        const ChildRun info = run_zaudec({"--info", zau_test::source_fixture(name)});
        const ChildRun list = run_zaudec({"--list-streams", zau_test::source_fixture(name)});
        ASSERT_EQ(info.status, 0) << info.err;
        ASSERT_EQ(list.status, 0) << list.err;
        // "  duration: 2.000 s (...)"; the first stream's line (the one --info describes) ends
        // with "  2.000 s".
        const size_t at = info.out.find("  duration: ");
        ASSERT_NE(at, std::string::npos);
        // 12 is the length of "  duration: ", so the number starts here and runs to the next
        // space.
        const size_t from = at + 12;
        const std::string seconds = info.out.substr(from, info.out.find(' ', from) - from);
        // The first line of the listing is passed over; the first stream is on the second.
        const size_t line_begin = list.out.find('\n') + 1;
        const std::string line = list.out.substr(line_begin, list.out.find('\n', line_begin) - line_begin);
        const size_t unit = line.rfind(" s");
        ASSERT_NE(unit, std::string::npos) << list.out;
        // Searching back from before the unit's own space finds the space ahead of the number. In
        // "  2.000 s" unit is 7, the space found is at 1, and the 5 characters from 2 are "2.000".
        const size_t number = line.rfind(' ', unit - 1) + 1;
        EXPECT_EQ(line.substr(number, unit - number), seconds) << list.out;
    }
}

TEST(ZaudecVersion, NamesTheLibrarysVersionRecord) {
    ZAU_REQUIRE_ZAUDEC();
    // The expected text is built from the record of the library linked into this test, so the test
    // and the command must be built with the same library.
    const VersionInfo* version = nullptr;
    ASSERT_EQ(zauGetAudioLibraryVersion(&version), 0);
    const ChildRun run = run_zaudec({"--version"});
    EXPECT_EQ(run.status, 0);
    const std::string library = "zauam6 library " + std::to_string(version->version_number) + "." +
                                std::to_string(version->revision_number) + " (" + version->build_tag + ", " +
                                version->build_date + ")";
    EXPECT_EQ(run.out, "zaudec " + std::to_string(version->version_number) + "." + std::to_string(version->revision_number) +
                           "\n" + library + "\n");
}

}  // namespace
