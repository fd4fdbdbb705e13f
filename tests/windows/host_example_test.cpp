// The example host (examples/windows_host), run as its own process over zauam6.dll and its own
// file source, writes a well-formed WAV file holding exactly the samples that the library
// decodes from the same stream in process; the conformance suite ties those samples to the
// checksums recorded from the Linux build.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/test_support.h"

using namespace zau_test;

namespace {

// Runs the host over input and output; its exit code, or -1 when it could not be started.
long run_host(const std::string& input, const std::string& output) {
    std::string command = "\"" ZAU_HOST_EXE "\" \"" + input + "\" \"" + output + "\"";
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

uint32_t le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

struct Wav {
    uint32_t channels = 0, rate = 0, byte_rate = 0, block_align = 0, bits = 0;
    std::vector<int16_t> pcm;
};

// The host writes the canonical 44-byte header: RIFF, fmt (PCM) and data chunks.
bool parse_wav(const std::vector<uint8_t>& file, Wav* wav) {
    if (file.size() < 44 || std::memcmp(&file[0], "RIFF", 4) != 0 || std::memcmp(&file[8], "WAVEfmt ", 8) != 0 ||
        le(file, 16, 4) != 16 || le(file, 20, 2) != 1 || std::memcmp(&file[36], "data", 4) != 0 ||
        le(file, 4, 4) != file.size() - 8 || le(file, 40, 4) != file.size() - 44) {
        return false;
    }
    wav->channels = le(file, 22, 2);
    wav->rate = le(file, 24, 4);
    wav->byte_rate = le(file, 28, 4);
    wav->block_align = le(file, 32, 2);
    wav->bits = le(file, 34, 2);
    wav->pcm = pcm_from_bytes(std::vector<uint8_t>(file.begin() + 44, file.end()));
    return true;
}

class HostExample : public ::testing::TestWithParam<const char*> {};

TEST_P(HostExample, WritesTheSamplesTheLibraryDecodes) {
    const std::string dir = vectors_dir();
    ZAU_REQUIRE_DIR(dir);
    const std::string input = dir + "/conformance/" + GetParam() + ".bit";
    const std::string output = std::string("host_") + GetParam() + ".wav";

    const Decoded expected = decode_all(read_file(input));
    ASSERT_GT(expected.frames, 0);
    ASSERT_EQ(run_host(input, output), 0);

    Wav wav;
    ASSERT_TRUE(parse_wav(read_file(output), &wav)) << output << " is not the WAV file the host writes";
    EXPECT_EQ(wav.channels, static_cast<uint32_t>(expected.nch));
    EXPECT_EQ(wav.rate, static_cast<uint32_t>(expected.sampling_rate));
    EXPECT_EQ(wav.bits, 16u);
    EXPECT_EQ(wav.block_align, 2 * wav.channels);
    EXPECT_EQ(wav.byte_rate, wav.rate * wav.block_align);
    EXPECT_TRUE(wav.pcm == expected.pcm) << "host wrote " << wav.pcm.size() << " values, the library decodes "
                                         << expected.pcm.size();
    std::remove(output.c_str());
}

TEST(HostExampleErrors, FailsWhenTheInputCannotBeOpened) {
    EXPECT_EQ(run_host("no_such_stream.bit", "host_missing.wav"), 1);
    std::remove("host_missing.wav");
}

// One stream of each layer, and a lower-sampling-frequency one.
INSTANTIATE_TEST_SUITE_P(Streams, HostExample, ::testing::Values("l1-fl1", "l2-fl10", "l3-compl", "M2L3_compl24"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
