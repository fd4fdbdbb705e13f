// zaudec and the info frame and tags of its inputs: the gapless length of a CRC-protected LAME
// file and of a VBRI file against libmpg123's decoding, the tags (and a container's metadata)
// shown by --info and carried into FLAC (Vorbis comments) and WAV (LIST INFO) outputs, read
// back with TagLib.
#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <string>
#include <vector>

#include "native/mpg123_oracle.h"
#include "native/zaudec_child.h"
#include "support/test_support.h"

using namespace zaudec_test;

namespace {

// Runs zaudec on files with info frames and tags and checks three things: the samples kept after
// trimming, the text of --info, and the tags that reach the output files. Trimming is judged
// against a libmpg123 decoding that still holds the start of the stream, so each case states how
// far into it zaudec's output begins. The tag fixtures carry the same title, artist and other
// fields in different forms, so one set of expected values serves them all. This constant is the
// largest RMS error allowed, in 16-bit steps.
constexpr double kLimitedAccuracyRms = 4.62;
constexpr int64_t kDecoderDelay = 529;

std::string fixture(const std::string& name) { return zau_test::test_data_dir() + "/" + name; }

TEST(ZaudecInfoFrames, GaplessOutputIsTheOraclesDecodingBetweenDelayAndPadding) {
    ZAU_REQUIRE_ZAUDEC();
    struct Case {
        const char* input;
        int64_t samples;  // per channel
        int64_t skip;     // decoded samples before the output's first
    };
    // For the first case the output begins 1152 + 576 + 529 = 2257 samples into the oracle's
    // decoding and lasts 1.5 * 44100 = 66150. For the second it begins after one frame and lasts
    // 43 * 1152 = 49536.
    const Case cases[] = {
        // lame -p: 1.5 s at 44.1 kHz; the info frame, LAME's delay and the decoder's dropped.
        {"info_frames/crc.mp3", 66150, 1152 + 576 + kDecoderDelay},
        // VBRI: its frame dropped, every audio frame kept (VBRI states no padding).
        {"info_frames/vbri.mp3", 43 * 1152, 1152},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string output = dir.path(fs::path(c.input).stem().string() + ".wav");
        const ChildRun run = run_zaudec({"-q", "-o", output, fixture(c.input)});
        ASSERT_EQ(run.status, 0) << run.err;
        const Wav ours = read_wav(output);
        ASSERT_EQ(static_cast<int64_t>(ours.samples.size()), c.samples * ours.channels);
        const zau_test::Mpg123Output oracle = zau_test::decode_with_mpg123(zau_test::read_file(fixture(c.input)));
        ASSERT_EQ(oracle.channels, ours.channels);
        const size_t from = static_cast<size_t>(c.skip * ours.channels);
        // Guards the comparison below, which reads that many values from the oracle's buffer
        // starting at from.
        ASSERT_GE(oracle.pcm.size(), from + ours.samples.size());
        // Both lengths are ours, so whatever the oracle decodes after the output's end, such as
        // padding, is left out. The output's own length was checked above.
        const zau_test::Difference d =
            zau_test::compare_pcm(ours.samples.data(), ours.samples.size(), oracle.pcm.data() + from, ours.samples.size());
        EXPECT_LE(d.rms, kLimitedAccuracyRms);
    }
}

TEST(ZaudecInfoFrames, InfoShowsTheFormsAndTheGains) {
    ZAU_REQUIRE_ZAUDEC();
    const ChildRun run = run_zaudec({"--info", fixture("info_frames/crc.mp3"), fixture("info_frames/vbri.mp3")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Some texts stop early on purpose: the gain need only be negative and the peak below 1,
    // whatever their digits. The VBRI table's 11 entries of 4 frames reach 44, just enough for the
    // 43 frames.
    for (const char* expected : {"  duration: 1.500 s (66150 samples, gapless)\n", "  info frame: LAME3.100, delay 576, padding ",
                                 "  replay gain: track -", ", peak 0.", "  frames: 43\n",
                                 "  info frame: VBRI version 1, delay field 576, 11 table entries of 4 frames\n"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\nin:\n" << run.out;
    }
}

TEST(ZaudecTags, InfoShowsEachFormOfTag) {
    ZAU_REQUIRE_ZAUDEC();
    struct Case {
        const char* input;
        const char* forms;
    };
    // The forms are matched up to the end of the line, so a form reported in addition, or one
    // missing, fails the case. A file with two forms lists both.
    const Case cases[] = {{"id3v22.mp3", "ID3v2.2"},
                          {"id3v23_unsync.mp3", "ID3v2.3"},
                          {"id3v24_appended.mp3", "ID3v2.4"},
                          {"apev2.mp3", "APEv2"},
                          {"apev1.mp3", "APEv1, ID3v1"},
                          {"id3v1.mp3", "ID3v1"},
                          {"container.mka", "container metadata"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildRun run = run_zaudec({"--info", fixture(std::string("tags/") + c.input)});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& expected :
             {"  tags: " + std::string(c.forms) + "\n", std::string("    TITLE: Tagged Tone\n"),
              std::string("    ARTIST: Zau Artist\n"), std::string("    TRACKNUMBER: 7\n"), std::string("    GENRE: Rock\n")}) {
            EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\nin:\n" << run.out;
        }
    }
    // A file without tags must show no tags line at all, not an empty one.
    const ChildRun plain = run_zaudec({"--info", fixture("tags/plain.mp3")});
    EXPECT_EQ(plain.out.find("tags:"), std::string::npos);
}

TEST(ZaudecTags, CarriedIntoFlacAndWav) {
    ZAU_REQUIRE_ZAUDEC();
    ScratchDir dir;
    for (const char* input : {"id3v23_unsync.mp3", "id3v24_footer.mp3", "apev2.mp3", "id3v1.mp3", "container.mka"}) {
        for (const char* type : {"flac", "wav"}) {
            SCOPED_TRACE(std::string(input) + " to " + type);
            const std::string output = dir.path(std::string("out.") + type);
            // Every input writes to the same two names, out.flac and out.wav, so -y is given for
            // the runs that find a file already there.
            const ChildRun run = run_zaudec({"-q", "-y", "-o", output, fixture(std::string("tags/") + input)});
            ASSERT_EQ(run.status, 0) << run.err;
            if (std::string(type) == "flac") {
                // The false turns off reading the audio properties; only the tag is of interest.
                const TagLib::FileRef file(output.c_str(), false);
                ASSERT_FALSE(file.isNull());
                const TagLib::Tag* tag = file.tag();
                ASSERT_NE(tag, nullptr);
                // The true asks TagLib for UTF-8.
                EXPECT_EQ(tag->title().to8Bit(true), "Tagged Tone");
                EXPECT_EQ(tag->artist().to8Bit(true), "Zau Artist");
                EXPECT_EQ(tag->album().to8Bit(true), "Zau Album");
                EXPECT_EQ(tag->comment().to8Bit(true), "made for the tag tests");
                EXPECT_EQ(tag->genre().to8Bit(true), "Rock");
                EXPECT_EQ(tag->year(), 2001u);
                EXPECT_EQ(tag->track(), 7u);
            } else {
                TagLib::RIFF::WAV::File wav(output.c_str(), false);
                // TagLib hands out an Info tag object even for a file without one, so its presence
                // in the file has to be asked for separately.
                ASSERT_TRUE(wav.hasInfoTag());
                // Reads the LIST INFO fields directly instead of the file's general tag, which
                // could also be filled from an ID3v2 chunk.
                const TagLib::RIFF::Info::Tag* info = wav.InfoTag();
                const std::pair<const char*, const char*> fields[] = {
                    {"INAM", "Tagged Tone"}, {"IART", "Zau Artist"}, {"IPRD", "Zau Album"}, {"ICMT", "made for the tag tests"},
                    {"IGNR", "Rock"},        {"ICRD", "2001"},       {"ITRK", "7"}};  // libsndfile's name for the track
                // INFO fields are plain text, so the year and the track are compared as strings
                // here, not as numbers as for FLAC.
                for (const auto& [id, value] : fields) EXPECT_EQ(info->fieldText(id).to8Bit(true), value) << id;
            }
        }
    }
}

}  // namespace
