// zausource loads the container module, and libavformat with it, only for an input that needs
// it: elementary streams are opened and decoded without either. libavformat's own log is on
// unless the host turns it off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

#ifdef ZAU_HAVE_CONTAINER_SOURCE

// Whether a file whose path holds name is mapped into this process.
bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

TEST(ContainerModule, LoadedOnlyForAContainer) {
    ASSERT_FALSE(mapped("libavformat")) << "this test must not link libavformat";
    {
        const std::string tone = source_fixture("tone.mp2");
        SourceStream stream([&](ZauSourceError* error) { return zausource_open(tone.c_str(), error); });
        ASSERT_EQ(stream.create_result(), 0) << stream.error.message;
        AudioFrame* frame = nullptr;
        int32_t frames = 0;
        while (zauGetNextAudioFrame(stream.stream(), &frame) == 0) ++frames;
        EXPECT_GT(frames, 0);
    }
    EXPECT_FALSE(mapped("zausource_container"));
    EXPECT_FALSE(mapped("libavformat"));

    ZauSourceError error{};
    ZauSource* container = zausource_open(source_fixture("two_streams.mpg").c_str(), &error);
    ASSERT_NE(container, nullptr) << error.message;
    EXPECT_STREQ(zausource_format_name(container), "mpeg");
    EXPECT_TRUE(mapped("zausource_container"));
    EXPECT_TRUE(mapped("libavformat"));
    zausource_close(container);
}

// What the stream writes on standard error while a container source over path is decoded to
// its end.
std::string log_of_decoding(const std::string& path) {
    const std::string log_path = ::testing::TempDir() + "container_module_log_" + std::to_string(getpid()) + ".txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || log < 0 || dup2(log, 2) < 0) return "cannot redirect standard error";
    close(log);
    {
        SourceStream stream([&](ZauSourceError* error) { return zausource_container_open(path.c_str(), error); });
        AudioFrame* frame = nullptr;
        while (stream.create_result() == 0 && zauGetNextAudioFrame(stream.stream(), &frame) == 0) {
        }
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(log_path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(log_path.c_str());
    return text;
}

TEST(ContainerModule, LibavformatLogIsOnUnlessTurnedOff) {
    // A transport stream with bytes changed after its first packets: libavformat warns about
    // the damaged packets.
    std::vector<uint8_t> ts = read_file(source_fixture("one_mpeg_one_ac3.ts"));
    ASSERT_GT(ts.size(), 1000u);
    uint32_t state = 3;
    for (int i = 0; i < 200; ++i) {
        state = state * 1664525u + 1013904223u;
        ts[400 + (state >> 8) % (ts.size() - 400)] = static_cast<uint8_t>(state >> 24);
    }
    const std::string damaged = ::testing::TempDir() + "container_module_damaged_" + std::to_string(getpid()) + ".ts";
    {
        std::ofstream out(damaged, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ts.data()), static_cast<std::streamsize>(ts.size()));
    }
    const std::string by_default = log_of_decoding(damaged);
    EXPECT_NE(by_default.find("mpegts"), std::string::npos) << by_default;
    zausource_set_container_log(0);
    EXPECT_EQ(log_of_decoding(damaged), "");
    zausource_set_container_log(1);
    EXPECT_NE(log_of_decoding(damaged).find("mpegts"), std::string::npos);
    std::remove(damaged.c_str());
}

#else

TEST(ContainerModule, NotBuilt) { GTEST_SKIP() << "built without container support"; }

#endif

}  // namespace
