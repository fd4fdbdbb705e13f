// zausource loads the container module, and libavformat with it, only for an input that needs
// it: elementary streams are opened and decoded without either.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

std::string fixture(const char* name) { return test_data_dir() + "/sources/" + name; }

TEST(ContainerModule, LoadedOnlyForAContainer) {
    ASSERT_FALSE(mapped("libavformat")) << "this test must not link libavformat";
    {
        const std::string tone = fixture("tone.mp2");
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
    ZauSource* container = zausource_open(fixture("two_streams.mpg").c_str(), &error);
    ASSERT_NE(container, nullptr) << error.message;
    EXPECT_STREQ(zausource_format_name(container), "mpeg");
    EXPECT_TRUE(mapped("zausource_container"));
    EXPECT_TRUE(mapped("libavformat"));
    zausource_close(container);
}

#else

TEST(ContainerModule, NotBuilt) { GTEST_SKIP() << "built without container support"; }

#endif

}  // namespace
