// The file sources open files by UTF-8 names that the ANSI code page cannot spell (音楽.mp3),
// through the wide-character API, and refuse a name that is not UTF-8.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

std::string utf8(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], length, nullptr, nullptr);
    text.pop_back();
    return text;
}

// A copy of tone.mp2 named 音楽.mp3 in a folder of its own, made with the wide API; removed
// at the end.
class JapaneseName : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"zau_utf8_" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        file_ = folder_ + L"\\\u97f3\u697d.mp3";
        const std::vector<uint8_t> tone = read_file(test_data_dir() + "/sources/tone.mp2");
        ASSERT_FALSE(tone.empty());
        std::FILE* out = _wfopen(file_.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(tone.data(), 1, tone.size(), out), tone.size());
        ASSERT_EQ(std::fclose(out), 0);
        expected_ = decode_all(tone);
    }
    void TearDown() override {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    // Decodes the source that open returns to its end.
    template <class Open>
    void expect_whole_stream(Open open) {
        SourceStream stream(open);
        ASSERT_NE(stream.source(), nullptr) << stream.error.message;
        ASSERT_EQ(stream.create_result(), 0);
        int32_t frames = 0, result = 0;
        AudioFrame* frame = nullptr;
        while ((result = zauGetNextAudioFrame(stream.stream(), &frame)) == 0) ++frames;
        EXPECT_EQ(result, ZAU_ERR_END_OF_DATA);
        EXPECT_EQ(frames, expected_.frames);
    }

    std::wstring folder_;
    std::wstring file_;
    Decoded expected_;
};

TEST_F(JapaneseName, FileSourceOpensIt) {
    ASSERT_GT(expected_.frames, 0);
    const std::string name = utf8(file_);
    expect_whole_stream([&](ZauSourceError* error) { return zausource_file_open(name.c_str(), error); });
    expect_whole_stream([&](ZauSourceError* error) { return zausource_open(name.c_str(), error); });
}

TEST_F(JapaneseName, NameThatIsNotUtf8IsRefused) {
    const std::string name = utf8(folder_) + "\\\xe9\x9f.mp3";  // a sequence cut short
    ZauSourceError error{};
    EXPECT_EQ(zausource_file_open(name.c_str(), &error), nullptr);
    EXPECT_EQ(error.code, ZAUSOURCE_ERR_OPEN);
    EXPECT_STREQ(error.message, "cannot open: the name is not valid UTF-8");
}

}  // namespace
