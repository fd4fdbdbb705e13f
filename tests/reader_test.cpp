// The reader over joined and damaged streams: joined files decode to the samples of each in
// turn, a seek to any output sample gives what the whole decoding gives from there, damage is
// passed over and reported where it lies, and a frame of another format is a change of format
// only when the next frame confirms it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace zau_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes fixture(const char* name) { return read_file(test_data_dir() + "/joined/" + name); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Decoded {
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
    std::vector<ZauReaderEvent> events;
    ZauReaderScan scan{};

    int64_t length() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    std::vector<ZauReaderEvent> of_kind(int32_t kind) const {
        std::vector<ZauReaderEvent> found;
        for (const ZauReaderEvent& e : events) {
            if (e.kind == kind) found.push_back(e);
        }
        return found;
    }
};

// Reads in uneven amounts, so that no read size lines up with the frames.
Decoded decode(const Bytes& bytes, int64_t seek_to = -1, int32_t flags = 0) {
    Decoded d;
    ZauSourceError error{};
    ZauReader* reader = zausource_reader_open_memory(bytes.data(), bytes.size(), flags, &error);
    if (!reader) {
        ADD_FAILURE() << error.message;
        return d;
    }
    zausource_reader_format(reader, &d.rate, &d.channels);
    EXPECT_EQ(zausource_reader_scan(reader, &d.scan), 0);
    if (seek_to >= 0) {
        EXPECT_EQ(zausource_reader_seek(reader, seek_to), 0);
    }
    std::vector<int16_t> chunk(1000 * 2);
    int64_t count = 1;
    for (int64_t step = 0;; ++step) {
        const int64_t wanted = 1 + (step * 337) % 1000;
        count = zausource_reader_read(reader, chunk.data(), wanted);
        if (count <= 0) break;
        d.samples.insert(d.samples.end(), chunk.begin(), chunk.begin() + count * d.channels);
    }
    EXPECT_EQ(count, 0);
    ZauReaderEvent event;
    while (zausource_reader_next_event(reader, &event)) d.events.push_back(event);
    zausource_reader_close(reader);
    return d;
}

std::vector<int16_t> concatenated(std::initializer_list<const Decoded*> parts) {
    std::vector<int16_t> all;
    for (const Decoded* part : parts) all.insert(all.end(), part->samples.begin(), part->samples.end());
    return all;
}

// Offsets of the frames of a Layer III stream (MPEG-1 or MPEG-2) without tags.
std::vector<size_t> frame_offsets(const Bytes& bytes) {
    static const int kKbps[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};
    std::vector<size_t> offsets;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        if (bytes[at] != 0xFF || (bytes[at + 1] & 0xE6) != 0xE2) break;
        const int lsf = (bytes[at + 1] & 0x08) ? 0 : 1;
        const int bitrate = kKbps[lsf][bytes[at + 2] >> 4] * 1000;
        const int rate = kRates[lsf][(bytes[at + 2] >> 2) & 3];
        offsets.push_back(at);
        at += static_cast<size_t>((lsf ? 72 : 144) * bitrate / rate + ((bytes[at + 2] >> 1) & 1));
    }
    return offsets;
}

TEST(ReaderJoined, EachFileIsGaplessAndJoinedFilesGiveTheirSamplesInTurn) {
    const Bytes first = fixture("first.mp3"), second = fixture("second.mp3");
    const Decoded a = decode(first), b = decode(second);
    // 0.6 s and 0.4 s at 44.1 kHz: the encoder's delay and padding are gone.
    EXPECT_EQ(a.length(), 26460);
    EXPECT_EQ(b.length(), 17640);
    struct Case {
        Bytes bytes;
        std::vector<int16_t> expected;
        int32_t tracks;
    };
    // Tagged files joined: ID3v1 behind the first, ID3v2 (20 bytes of frames) and an APE tag with
    // its header in front of the second.
    Bytes id3v1(128, 0), id3v2(30, 0), ape(64, 0);
    std::memcpy(id3v1.data(), "TAG", 3);
    std::memcpy(id3v2.data(), "ID3\x04\x00\x00\x00\x00\x00\x14", 10);
    std::memcpy(ape.data(), "APETAGEX\xd0\x07\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa0", 24);
    std::memcpy(ape.data() + 32, "APETAGEX\xd0\x07\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80", 24);
    const std::vector<Case> cases = {
        {joined({first, second}), concatenated({&a, &b}), 2},
        {joined({first, id3v1, id3v2, ape, second, id3v1}), concatenated({&a, &b}), 2},
        {joined({second, first, second}), concatenated({&b, &a, &b}), 3},
        {joined({first, first, first, first}), concatenated({&a, &a, &a, &a}), 4},
    };
    for (const Case& c : cases) {
        const Decoded whole = decode(c.bytes);
        EXPECT_TRUE(whole.samples == c.expected) << whole.length() << " samples";
        EXPECT_EQ(whole.scan.tracks, c.tracks);
        EXPECT_EQ(whole.scan.samples * 2, static_cast<int64_t>(c.expected.size()));
        EXPECT_EQ(static_cast<int32_t>(whole.of_kind(ZAUREADER_EVENT_TRACK).size()), c.tracks - 1);
        EXPECT_EQ(whole.scan.damaged, 0);
    }
}

TEST(ReaderJoined, WithoutGaplessEveryFrameIsDecodedAsTheLibraryDecodesTheWholeStream) {
    const Bytes both = joined({fixture("first.mp3"), fixture("second.mp3")});
    const Decoded d = decode(both, -1, ZAUREADER_NO_GAPLESS);
    const zau_test::Decoded plain = decode_all(both);
    EXPECT_EQ(plain.end_code, ZAU_ERR_END_OF_DATA);
    EXPECT_EQ(d.scan.tracks, 2);
    EXPECT_EQ(d.scan.samples * 2, static_cast<int64_t>(plain.pcm.size()));
    EXPECT_TRUE(d.samples == plain.pcm) << d.length() << " samples, the library " << plain.pcm.size() / 2;
}

TEST(ReaderSeek, EveryPositionGivesWhatTheWholeDecodingGivesFromThere) {
    const Bytes bytes = joined({fixture("first.mp3"), fixture("second.mp3")});
    // Without gapless playback the decoder runs on across the tracks, and a seek's preroll may
    // reach back into the track before.
    for (int32_t flags : {0, static_cast<int32_t>(ZAUREADER_NO_GAPLESS)}) {
        const Decoded whole = decode(bytes, -1, flags);
        const int64_t total = whole.length();
        for (int64_t position : {int64_t{0}, int64_t{1}, int64_t{575}, int64_t{1152}, int64_t{5000}, int64_t{26459},
                                 int64_t{26460}, int64_t{26461}, int64_t{28800}, int64_t{30000}, total - 1, total}) {
            const Decoded from = decode(bytes, position, flags);
            EXPECT_EQ(from.length(), total - position) << "from " << position << ", flags " << flags;
            const std::vector<int16_t> expected(whole.samples.begin() + position * 2, whole.samples.end());
            EXPECT_TRUE(from.samples == expected) << "from " << position << ", flags " << flags;
        }
    }
}

TEST(ReaderDamage, DamageIsPassedOverAndReportedWhereItLies) {
    const Bytes first = fixture("first.mp3"), second = fixture("second.mp3");
    const Bytes clean = joined({first, second});
    const Decoded whole = decode(clean);
    const Decoded b = decode(second);
    const std::vector<size_t> frames = frame_offsets(first);
    ASSERT_GT(frames.size(), 20u);
    const size_t at = frames[12];

    const auto inserted = [&](Bytes bytes) {
        Bytes damaged = clean;
        damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
        return damaged;
    };
    const auto overwritten = [&](size_t offset, Bytes bytes) {
        Bytes damaged = clean;
        std::copy(bytes.begin(), bytes.end(), damaged.begin() + static_cast<std::ptrdiff_t>(offset));
        return damaged;
    };
    uint32_t state = 12345;
    Bytes garbage(700);
    for (uint8_t& g : garbage) {
        state = state * 1103515245u + 12345u;
        g = static_cast<uint8_t>(state >> 24);
    }
    // Lone headers followed by zeros: of 48 kHz, and of MPEG-2.5.
    Bytes other_rate(300, 0), mpeg25(300, 0);
    const uint8_t other_rate_header[4] = {0xFF, 0xFB, 0x94, 0x00}, mpeg25_header[4] = {0xFF, 0xE3, 0x54, 0x00};
    std::copy(other_rate_header, other_rate_header + 4, other_rate.begin());
    std::copy(mpeg25_header, mpeg25_header + 4, mpeg25.begin());
    // A frame's header whose sampling frequency or version bits are damaged in place.
    Bytes rate_bits = clean, version_bits = clean;
    rate_bits[at + 2] = static_cast<uint8_t>((rate_bits[at + 2] & ~0x0C) | 0x04);
    version_bits[at + 1] = static_cast<uint8_t>(version_bits[at + 1] & ~0x18);
    const Bytes cut(clean.begin(), clean.end() - 100);

    struct Case {
        const char* name;
        Bytes bytes;
        int32_t kind;
        size_t offset;
        bool same_output;  // nothing is lost
    };
    const std::vector<Case> cases = {
        {"noise between frames", inserted(garbage), ZAUREADER_EVENT_SKIPPED, at, true},
        {"a lone header of another rate", inserted(other_rate), ZAUREADER_EVENT_FALSE_FRAME, at, true},
        {"a lone MPEG-2.5 header", inserted(mpeg25), ZAUREADER_EVENT_UNSUPPORTED, at, true},
        {"a header's rate bits", rate_bits, ZAUREADER_EVENT_REPAIRED, at, true},
        {"a header's version bits", version_bits, ZAUREADER_EVENT_REPAIRED, at, true},
        {"a frame and the next header overwritten", overwritten(at, Bytes(300, 0x55)), ZAUREADER_EVENT_SKIPPED, at, false},
        {"cut inside the last frame", cut, ZAUREADER_EVENT_CUT, cut.size(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_TRUE(d.of_kind(ZAUREADER_EVENT_FORMAT_CHANGE).empty());
        ASSERT_EQ(d.of_kind(c.kind).size(), 1u);
        const ZauReaderEvent damage = d.of_kind(c.kind)[0];
        EXPECT_EQ(static_cast<size_t>(damage.offset), c.offset);
        EXPECT_EQ(d.scan.damaged, 1);
        // What comes before the damage is the clean decoding's.
        ASSERT_LE(damage.position * 2, static_cast<int64_t>(d.samples.size()));
        EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.begin() + damage.position * 2, whole.samples.begin()));
        if (c.same_output) {
            EXPECT_TRUE(d.samples == whole.samples);
        } else if (c.kind != ZAUREADER_EVENT_CUT) {
            // Two frames of the first track are lost (the track's end, placed by the frames that
            // are left, may then keep some of the encoder's padding); the second track is whole.
            EXPECT_GE(damage.frames_lost, 1);
            EXPECT_GE(d.length(), whole.length() - 2 * 1152);
            EXPECT_LT(d.length(), whole.length());
            EXPECT_TRUE(
                std::equal(b.samples.begin(), b.samples.end(), d.samples.end() - static_cast<std::ptrdiff_t>(b.samples.size())));
        } else {
            // The cut frame is decoded with zeros in place of its missing bytes.
            EXPECT_EQ(damage.bytes, 100);
            EXPECT_EQ(d.length(), whole.length());
        }
    }
}

TEST(ReaderFormat, AConfirmedChangeOfFormatIsConvertedToTheOutputsFormat) {
    const Bytes first = fixture("first.mp3"), other = fixture("other_format.mp3");
    const Decoded a = decode(first), o = decode(other);
    ASSERT_EQ(o.rate, 22050);
    ASSERT_EQ(o.channels, 1);
    struct Case {
        Bytes bytes;
        const Decoded& head;
        const Decoded& tail;
    };
    const std::vector<Case> cases = {{joined({first, other}), a, o}, {joined({other, first}), o, a}};
    for (const Case& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.rate, c.head.rate);
        EXPECT_EQ(d.channels, c.head.channels);
        ASSERT_EQ(d.of_kind(ZAUREADER_EVENT_FORMAT_CHANGE).size(), 1u);
        const ZauReaderEvent change = d.of_kind(ZAUREADER_EVENT_FORMAT_CHANGE)[0];
        EXPECT_EQ(change.sampling_rate, c.tail.rate);
        EXPECT_EQ(change.channels, c.tail.channels);
        EXPECT_EQ(change.position, c.head.length());
        EXPECT_EQ(d.scan.damaged, 0);
        // The head is the first file's own decoding, the tail the second's at the head's rate.
        EXPECT_TRUE(std::equal(c.head.samples.begin(), c.head.samples.end(), d.samples.begin()));
        const int64_t tail = c.tail.length() * c.head.rate / c.tail.rate;
        EXPECT_NEAR(static_cast<double>(d.length() - c.head.length()), static_cast<double>(tail), 2.0);
        EXPECT_NEAR(static_cast<double>(d.scan.samples), static_cast<double>(d.length()), 2.0);
        int64_t energy = 0;
        for (size_t i = c.head.samples.size(); i < d.samples.size(); ++i) energy += d.samples[i] != 0;
        EXPECT_GT(energy, tail / 2) << "the converted tail is silent";
    }
}

TEST(ReaderStream, AnInputWithoutFramesOrOnlyMpeg25IsRefused) {
    const Bytes noise(5000, 0x55);
    ZauSourceError error{};
    EXPECT_EQ(zausource_reader_open_memory(noise.data(), noise.size(), 0, &error), nullptr);
    EXPECT_EQ(error.code, ZAUSOURCE_ERR_NO_AUDIO);
    const Bytes mpeg25 = read_file(test_data_dir() + "/sources/mpeg25.mp3");
    EXPECT_EQ(zausource_reader_open_memory(mpeg25.data(), mpeg25.size(), 0, &error), nullptr);
    EXPECT_EQ(error.code, ZAUSOURCE_ERR_UNSUPPORTED);
}

}  // namespace
