// Tags through zausource: each form of tag located and its contents read (ID3v2.2/2.3/2.4 with
// unsynchronisation, extended headers and footers, appended ID3v2, APEv1/v2, ID3v1), the same
// from a file and from memory, bounded entries, hostile tag bytes, and the memory source that
// strips the tags like the file source.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::multimap<std::string, std::string>;

std::string fixture(const std::string& name) { return test_data_dir() + "/tags/" + name; }

struct ReadTags {
    int32_t result = -100;
    ZauSourceTags summary{};
    Entries entries;
};

// What zausource_tags reports; each entry's strings checked to be terminated within its record.
ReadTags read_tags(ZauSource* source) {
    ReadTags read;
    read.result = zausource_tags(source, &read.summary);
    for (int32_t i = 0; i < read.summary.count; ++i) {
        ZauSourceTag tag;
        std::memset(&tag, 0x55, sizeof tag);
        EXPECT_EQ(zausource_tag(source, i, &tag), 0);
        EXPECT_NE(std::memchr(tag.key, 0, sizeof tag.key), nullptr);
        EXPECT_NE(std::memchr(tag.value, 0, sizeof tag.value), nullptr);
        read.entries.emplace(tag.key, tag.value);
    }
    ZauSourceTag outside{};
    EXPECT_EQ(zausource_tag(source, read.summary.count, &outside), ZAU_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(zausource_tag(source, -1, &outside), ZAU_ERR_INVALID_ARGUMENT);
    return read;
}

const Entries kFields = {{"TITLE", "Tagged Tone"}, {"ARTIST", "Zau Artist"}, {"ALBUM", "Zau Album"},
                         {"TRACKNUMBER", "7"},     {"DATE", "2001"},         {"COMMENT", "made for the tag tests"},
                         {"GENRE", "Rock"}};

struct TagCase {
    const char* file;
    int32_t kinds;
    int32_t id3v2_version;
};

const TagCase kCases[] = {
    {"id3v22.mp3", ZAUSOURCE_TAG_ID3V2, 2},
    {"id3v23_unsync.mp3", ZAUSOURCE_TAG_ID3V2, 3},
    {"id3v23_extended.mp3", ZAUSOURCE_TAG_ID3V2, 3},
    {"id3v24_footer.mp3", ZAUSOURCE_TAG_ID3V2, 4},
    {"id3v24_appended.mp3", ZAUSOURCE_TAG_ID3V2, 4},
    {"apev2.mp3", ZAUSOURCE_TAG_APEV2, 0},
    {"apev1.mp3", ZAUSOURCE_TAG_APEV1 | ZAUSOURCE_TAG_ID3V1, 0},  // APE's values over ID3v1's
    {"id3v1.mp3", ZAUSOURCE_TAG_ID3V1, 0},
    {"cover.mp3", ZAUSOURCE_TAG_ID3V2, 3},
};

TEST(TagReading, EachFormOfTagIsReadFromTheFileAndFromMemory) {
    for (const TagCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = read_file(fixture(c.file));
        ASSERT_FALSE(bytes.empty());
        ZauSource* file = zausource_file_open(fixture(c.file).c_str(), nullptr);
        ZauSource* memory = zausource_memory_open(bytes.data(), bytes.size(), 0);
        ZauSource* stripped = zausource_memory_open(bytes.data(), bytes.size(), ZAUSOURCE_MEMORY_STRIP_TAGS);
        ASSERT_TRUE(file && memory && stripped);
        const ReadTags read = read_tags(file);
        ASSERT_EQ(read.result, 0);
        EXPECT_EQ(read.summary.kinds, c.kinds);
        EXPECT_EQ(read.summary.id3v2_version, c.id3v2_version);
        if (read.summary.readable) {
            EXPECT_EQ(read.entries, kFields);
        }
        for (ZauSource* other : {memory, stripped}) {
            const ReadTags again = read_tags(other);
            EXPECT_EQ(again.result, 0);
            EXPECT_EQ(again.summary.kinds, read.summary.kinds);
            EXPECT_EQ(again.entries, read.entries);
        }
        // Asked again, the same.
        EXPECT_EQ(read_tags(file).entries, read.entries);
        for (ZauSource* s : {file, memory, stripped}) zausource_close(s);
    }
}

TEST(TagReading, AnUntaggedStreamHasNoTags) {
    ZauSource* source = zausource_file_open(fixture("plain.mp3").c_str(), nullptr);
    ASSERT_NE(source, nullptr);
    const ReadTags read = read_tags(source);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.summary.kinds, 0);
    EXPECT_EQ(read.summary.count, 0);
    zausource_close(source);
    ZauSourceTags summary{};
    EXPECT_EQ(zausource_tags(nullptr, &summary), ZAU_ERR_INVALID_ARGUMENT);
}

Bytes syncsafe(uint32_t v) {
    return {static_cast<uint8_t>((v >> 21) & 0x7F), static_cast<uint8_t>((v >> 14) & 0x7F), static_cast<uint8_t>((v >> 7) & 0x7F),
            static_cast<uint8_t>(v & 0x7F)};
}

// An ID3v2.4 tag of UTF-8 text frames.
Bytes id3v24(const std::vector<std::pair<std::string, std::string>>& frames) {
    Bytes body;
    for (const auto& [id, text] : frames) {
        const Bytes size = syncsafe(static_cast<uint32_t>(text.size() + 1));
        body.insert(body.end(), id.begin(), id.end());
        body.insert(body.end(), size.begin(), size.end());
        body.insert(body.end(), {0, 0, 3});
        body.insert(body.end(), text.begin(), text.end());
    }
    Bytes tag = {'I', 'D', '3', 4, 0, 0};
    const Bytes size = syncsafe(static_cast<uint32_t>(body.size()));
    tag.insert(tag.end(), size.begin(), size.end());
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

TEST(TagReading, EntriesAreBoundedToTheCRecord) {
    std::string long_title;
    for (int i = 0; i < 3000; ++i) long_title += "\xC3\xA9";  // é, two bytes each
    std::vector<std::pair<std::string, std::string>> frames = {{"TIT2", long_title}, {"TPE1", std::string("A\0B", 3)}};
    for (int i = 0; i < 300; ++i) frames.push_back({"TXXX", std::string("\0KEY", 4) + std::to_string(i) + '\0' + "v"});
    frames.push_back({"TXXX", std::string("\0", 1) + std::string(80, 'K') + '\0' + "long key"});
    Bytes bytes = id3v24(frames);
    const Bytes audio = read_file(fixture("plain.mp3"));
    bytes.insert(bytes.end(), audio.begin(), audio.end());
    ZauSource* source = zausource_memory_open(bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    const ReadTags read = read_tags(source);
    zausource_close(source);
    ASSERT_EQ(read.result, 0);
    if (!read.summary.readable) GTEST_SKIP() << "built without TagLib";
    EXPECT_EQ(read.summary.count, ZAUSOURCE_MAX_TAG_ENTRIES);
    // The main fields come before the others that the bound cuts off.
    ASSERT_EQ(read.entries.count("TITLE"), 1u);
    const std::string title = read.entries.find("TITLE")->second;
    EXPECT_EQ(title.size(), ZAUSOURCE_TAG_VALUE_BYTES - 2u);  // cut before the character that no longer fits
    EXPECT_EQ(title, long_title.substr(0, title.size()));
    // A zero byte separates values in ID3v2.4.
    EXPECT_EQ(read.entries.count("ARTIST"), 2u);
    EXPECT_EQ(read.entries.find("ARTIST")->second, "A");
    for (const auto& [key, value] : read.entries) EXPECT_LT(key.size(), static_cast<size_t>(ZAUSOURCE_TAG_KEY_BYTES));
}

// Tag bytes changed at random: every answer stays inside its records, nothing is leaked or
// read outside (under the sanitizers).
TEST(TagReading, HostileTagBytesAreSurvived) {
    std::mt19937 random(20261224);
    for (const TagCase& c : kCases) {
        const Bytes original = read_file(fixture(c.file));
        ASSERT_FALSE(original.empty());
        for (int round = 0; round < 40; ++round) {
            Bytes bytes = original;
            const int changes = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < changes; ++i) {
                // Mostly inside the tags, which sit at either end.
                const size_t span = std::min<size_t>(bytes.size(), 600);
                const size_t at = random() % 2 ? random() % span : bytes.size() - 1 - random() % span;
                bytes[at] = static_cast<uint8_t>(random());
            }
            ZauSource* source = zausource_memory_open(bytes.data(), bytes.size(), ZAUSOURCE_MEMORY_STRIP_TAGS);
            ASSERT_NE(source, nullptr);
            const ReadTags read = read_tags(source);
            EXPECT_EQ(read.result, 0);
            EXPECT_LE(read.summary.count, ZAUSOURCE_MAX_TAG_ENTRIES);
            zausource_close(source);
        }
    }
}

// A picture full of frame-header byte runs: the memory source hands it over as audio unless
// told to strip the tags, which then gives the samples of the untagged stream.
TEST(MemorySourceTags, StrippingGivesTheSamplesOfTheUntaggedStream) {
    const Bytes plain = read_file(fixture("plain.mp3"));
    const Decoded expected = decode_all(plain);
    ASSERT_GT(expected.pcm.size(), 0u);
    for (const TagCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const Bytes tagged = read_file(fixture(c.file));
        EXPECT_EQ(decode_all(tagged, ZAUSOURCE_MEMORY_STRIP_TAGS).pcm, expected.pcm);
        EXPECT_EQ(decode_all(tagged, ZAUSOURCE_MEMORY_STRIP_TAGS | 1000).pcm, expected.pcm);
    }
    // Without the flag every byte is delivered, the picture's fake frames included.
    EXPECT_GT(decode_all(read_file(fixture("cover.mp3"))).pcm.size(), expected.pcm.size());
    // Negative chunk sizes take the default and carry no flag.
    EXPECT_EQ(decode_all(read_file(fixture("cover.mp3")), -1).pcm, decode_all(read_file(fixture("cover.mp3"))).pcm);
}

}  // namespace
