// Running zaudec as a child process (an argument vector, no shell), reading what it wrote, and
// a scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

// POSIX leaves this declaration to the program; run_zaudec passes it on, so the child gets the
// test's own environment.
extern char** environ;

namespace zaudec_test {

namespace fs = std::filesystem;

// The zaudec of this build: environment ZAUDEC, else bin/zaudec in the build folder that holds
// this test.
inline std::string zaudec_path() {
    if (const char* set = std::getenv("ZAUDEC")) return set;
    std::error_code error;
    // The error_code form does not throw; if the link cannot be read, self is empty and the result
    // is the relative path bin/zaudec. A test at build/tests/t gives build/bin/zaudec.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "bin" / "zaudec").string();
}

// A macro, since GTEST_SKIP returns from the function it stands in, which must be the test body
// itself.
#define ZAU_REQUIRE_ZAUDEC()                                                                \
    do {                                                                                    \
        if (!fs::exists(zaudec_test::zaudec_path())) GTEST_SKIP() << "zaudec is not built"; \
    } while (0)

struct ChildRun {
    int status = -1;  // exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
};

enum class Stdout { Pipe, File };

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs zaudec with the arguments; its standard output goes to a pipe or to a regular file, its
// standard input comes from stdin_path when one is given.
inline ChildRun run_zaudec(const std::vector<std::string>& args, Stdout stdout_kind = Stdout::Pipe,
                           const std::string& stdin_path = "") {
    ChildRun run;
    std::vector<std::string> argv_text = {zaudec_path()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argv_text, which must not change until the spawn; posix_spawn wants
    // the list to end in a null pointer.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Standard error goes to a file, so only one pipe needs draining and the child cannot block on
    // a second. The process id keeps apart test programs that run side by side; calls within one
    // process must follow one another.
    const std::string err_path = (fs::path(testing::TempDir()) / ("zaudec_err_" + std::to_string(getpid()))).string();
    const std::string out_path = (fs::path(testing::TempDir()) / ("zaudec_out_" + std::to_string(getpid()))).string();
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stdin_path.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_path.c_str(), O_RDONLY, 0);
    if (stdout_kind == Stdout::Pipe) {
        if (pipe(pipe_fds) != 0) return run;
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (stdout_kind == Stdout::Pipe) {
        // The parent's write end must be closed first, or read would never report the end of data.
        // The pipe is emptied before waitpid, since a child with more output than the pipe holds
        // would otherwise wait for ever.
        close(pipe_fds[1]);
        if (spawned == 0) {
            char buffer[1 << 16];
            for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
                if (n > 0)
                    run.out.append(buffer, static_cast<size_t>(n));
                else if (errno != EINTR)
                    break;
            }
        }
        close(pipe_fds[0]);
    }
    if (spawned != 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read_text(err_path);
    if (stdout_kind == Stdout::File) run.out = read_text(out_path);
    fs::remove(err_path);
    fs::remove(out_path);
    return run;
}

// The 16-bit samples and format of a WAV file's data chunk (or of WAV bytes).
struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

inline Wav parse_wav(const std::string& bytes) {
    Wav wav;
    auto u16 = [&](size_t at) {
        // Through uint8_t, since a plain char may be signed and a byte such as 0xAC would spread
        // its sign: 0x44 0xAC must give 0xAC44, 44100.
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            // The chunk's body starts at at + 8; the channels are 2 bytes into it and the rate 4.
            wav.channels = static_cast<int>(u16(at + 10));
            wav.rate = static_cast<int>(u32(at + 12));
        } else if (id == "data") {
            // The declared size is cut to the bytes present: with 1000 bytes left, a size of
            // 0xFFFFFFFF gives 500 samples.
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            wav.samples.resize(count);
            std::memcpy(wav.samples.data(), bytes.data() + at + 8, count * 2);
            return wav;
        }
        // Chunks are padded to an even length that the size leaves out: a size of 5 moves on by
        // 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

inline Wav read_wav(const std::string& path) { return parse_wav(read_text(path)); }

using zau_test::ScratchDir;

}  // namespace zaudec_test
