// The Layer III bitstream stages before the Huffman data: side information, the main data
// gathered through the bit reservoir, and the scale factors.
#include <gtest/gtest.h>

#include <vector>

#include "input/escape.h"
#include "layer3/band_tables.h"
#include "layer3/main_data.h"
#include "layer3/scalefactors.h"
#include "layer3/side_info.h"
#include "layer3_fixture.h"

using namespace zau;
using zau_test::BitWriter;

namespace {

// ---- scale factor bands --------------------------------------------------------------------

TEST(BandTables, RowsRiseToTheGranuleWithEvenLongBands) {
    // Twelve tables are checked by the same rules, with the row number as trace so that a failure
    // names its table. The first and last entries are pinned to 0 and 576 for long bands and to 0
    // and 192 for short ones; 192 counts the lines of one window, and three windows make up 576
    // again.
    for (int32_t row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(long_band_start[row][0], 0);
        EXPECT_EQ(long_band_start[row][22], 576);
        EXPECT_EQ(short_band_start[row][0], 0);
        EXPECT_EQ(short_band_start[row][13], 192);
        for (int32_t band = 0; band < 22; ++band) {
            // The width is the distance to the next start, so a zero or negative value would mean
            // a row that does not rise.
            const int32_t width = long_band_start[row][band + 1] - long_band_start[row][band];
            EXPECT_GT(width, 0) << band;
            EXPECT_EQ(width % 2, 0) << "long band " << band << " (mid/side takes lines in pairs)";
        }
        for (int32_t band = 0; band < 13; ++band) EXPECT_GT(short_band_start[row][band + 1], short_band_start[row][band]);
        // Mixed blocks switch to short bands at line 36: long band 8 (MPEG-1) or 6 (LSF), short band 3.
        EXPECT_EQ(long_band_start[row][row >= 9 ? 8 : 6], 36);
        // Short band starts count lines of a single window. Band 3 therefore has to start at 12,
        // since 3 * 12 = 36 is the line where the long part of a mixed block ends.
        EXPECT_EQ(3 * short_band_start[row][3], 36);
    }
}

// ---- side information ---------------------------------------------------------------------

class SideInformation : public zau_test::Layer3Fixture {
protected:
    // The side information readers take the window's history as an argument, so a window has to
    // exist even though its single zero byte is never parsed. The bits under test come from
    // load_bits instead.
    void SetUp() override {
        Layer3Fixture::SetUp();
        open_window({0}, 1);
    }

    // One long-window granule/channel (MPEG-1 or LSF), field values derived from seed.
    static void long_granule(BitWriter& bits, int32_t seed, bool lsf) {
        // Seeds must stay small: the MPEG-1 scalefac_compress is the seed itself in 4 bits, and
        // the table numbers reach seed + 2 in 5 bits. An MPEG-1 granule takes 59 bits and an LSF
        // one 63, because LSF widens scalefac_compress from 4 to 9 bits and has no preflag bit.
        // The totals the tests expect from consumed() rest on these sizes.
        bits.put(100 + seed, 12).put(50 + seed, 9).put(140 + seed, 8).put(lsf ? 300 + seed : seed, lsf ? 9 : 4);
        bits.put(0, 1).put(seed, 5).put(seed + 1, 5).put(seed + 2, 5).put(seed % 16, 4).put(seed % 8, 3);
        if (!lsf) bits.put(seed & 1, 1);
        bits.put(1, 1).put(seed & 1, 1);
    }

    // Recomputes the values long_granule wrote from the same seed, so the two must be changed
    // together. The mixed flag and the subblock gains are left out because a long granule does not
    // carry them, and preflag is compared for MPEG-1 alone.
    void expect_long_granule(int32_t gr, int32_t ch, int32_t seed, bool lsf) {
        const SideInfo& si = stream->side_info;
        SCOPED_TRACE(testing::Message() << "granule " << gr << " channel " << ch);
        EXPECT_EQ(si.part2_3_length[gr][ch], 100 + seed);
        EXPECT_EQ(si.big_values[gr][ch], 50 + seed);
        EXPECT_EQ(si.global_gain[gr][ch], 140 + seed);
        EXPECT_EQ(si.scalefac_compress[gr][ch], lsf ? 300 + seed : seed);
        EXPECT_EQ(si.window_switching_flag[gr][ch], 0);
        EXPECT_EQ(si.block_type[gr][ch], 0);
        for (int32_t region = 0; region < 3; ++region) EXPECT_EQ(si.table_select[gr][ch][region], seed + region);
        EXPECT_EQ(si.region0_count[gr][ch], seed % 16);
        EXPECT_EQ(si.region1_count[gr][ch], seed % 8);
        if (!lsf) {
            EXPECT_EQ(si.preflag[gr][ch], seed & 1);
        }
        EXPECT_EQ(si.scalefac_scale[gr][ch], 1);
        EXPECT_EQ(si.count1table_select[gr][ch], seed & 1);
    }

    // Loads the bits from the reader's first word, then picks the parser by header.id and passes
    // on nch. A test must therefore call lsf() and stereo() before this.
    void read(const BitWriter& bits) {
        load_bits(bits, stream->bit_reader);
        zau_test::Layer3Records& r = *stream;
        if (r.header.id) {
            read_side_info_mpeg1(r.bit_reader, r.window->history, r.header, r.nch, r.side_info);
        } else {
            read_side_info_lsf(r.bit_reader, r.window->history, r.header, r.nch, r.side_info);
        }
    }
};

// The header part takes 9 + 3 + 2 * 4 = 20 bits, and four granule/channel records of 59 bits bring
// it to 256.
TEST_F(SideInformation, Mpeg1StereoReadsThreePrivateBitsAndTwoScfsiGroups) {
    stereo();
    BitWriter bits;
    bits.put(300, 9).put(5, 3).put(0b1010, 4).put(0b0111, 4);
    // The stream runs through the channels within a granule first: seeds 1 and 2 are granule 0,
    // seeds 3 and 4 granule 1.
    for (int32_t seed : {1, 2, 3, 4}) long_granule(bits, seed, false);
    read(bits);
    const SideInfo& si = stream->side_info;
    EXPECT_EQ(si.main_data_begin, 300);
    // The value has to reach the window's history as well, because fetch_main_data is given the
    // window but no side information.
    EXPECT_EQ(stream->window->history->main_data_begin[0], 300);
    EXPECT_EQ(si.private_bits, 5);
    // The first bit of a 4-bit group belongs to scfsi group 0, so 0b1010 reads as 1, 0, 1, 0.
    const int32_t scfsi[2][4] = {{1, 0, 1, 0}, {0, 1, 1, 1}};
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t group = 0; group < 4; ++group) EXPECT_EQ(si.scfsi[ch][group], scfsi[ch][group]);
    }
    expect_long_granule(0, 0, 1, false);
    expect_long_granule(0, 1, 2, false);
    expect_long_granule(1, 0, 3, false);
    expect_long_granule(1, 1, 4, false);
    EXPECT_EQ(consumed(), 256) << "32 bytes";
    // The granule lengths are in bits and the main data length in bytes, rounded up: 410 bits give
    // 417 / 8 = 52 bytes.
    EXPECT_EQ(main_data_length(stream->side_info, stream->nch, 2), (101 + 102 + 103 + 104 + 7) / 8);
}

TEST_F(SideInformation, Mpeg1MonoReadsFivePrivateBitsAndOneScfsiGroup) {
    BitWriter bits;
    // 511 fills the 9-bit field completely, so a reader that took one bit less would show. With
    // one channel the prefix is 9 + 5 + 4 = 18 bits, and two granules of 59 bits make 136.
    bits.put(511, 9).put(0x15, 5).put(0b1100, 4);
    long_granule(bits, 5, false);
    long_granule(bits, 6, false);
    read(bits);
    const SideInfo& si = stream->side_info;
    EXPECT_EQ(si.main_data_begin, 511);
    EXPECT_EQ(si.private_bits, 0x15);
    EXPECT_EQ(si.scfsi[0][0], 1);
    EXPECT_EQ(si.scfsi[0][2], 0);
    expect_long_granule(0, 0, 5, false);
    expect_long_granule(1, 0, 6, false);
    EXPECT_EQ(consumed(), 136) << "17 bytes";
}

TEST_F(SideInformation, WindowSwitchingSetsTheRegionCountsAndKeepsTableSelect2) {
    struct Case {
        int32_t block_type, mixed, region0;
    };
    // The region split is not in the stream for these granules but follows from the block type: a
    // pure short block gets 8, while a mixed one and types 1 and 3 get 7.
    for (const Case c : {Case{2, 0, 8}, Case{2, 1, 7}, Case{1, 0, 7}, Case{3, 1, 7}}) {
        SCOPED_TRACE(testing::Message() << "block type " << c.block_type << " mixed " << c.mixed);
        // A window-switching granule carries two table numbers instead of three. The marker 19
        // shows that the third entry is left alone; it is set again before each case.
        stream->side_info.table_select[0][0][2] = 19;
        BitWriter bits;
        bits.put(0, 9).put(0, 5).put(0, 4);
        bits.put(1000, 12).put(100, 9).put(150, 8).put(3, 4).put(1, 1);
        // The order is block type, mixed flag, two table numbers and three subblock gains. These
        // 22 bits equal the 22 bits of table numbers and region counts in a long granule, so both
        // kinds take 59 bits.
        bits.put(c.block_type, 2).put(c.mixed, 1).put(7, 5).put(9, 5).put(1, 3).put(2, 3).put(3, 3);
        bits.put(0, 1).put(0, 1).put(1, 1);
        long_granule(bits, 2, false);
        read(bits);
        const SideInfo& si = stream->side_info;
        EXPECT_EQ(si.window_switching_flag[0][0], 1);
        EXPECT_EQ(si.block_type[0][0], c.block_type);
        EXPECT_EQ(si.mixed_block_flag[0][0], c.mixed);
        EXPECT_EQ(si.table_select[0][0][0], 7);
        EXPECT_EQ(si.table_select[0][0][1], 9);
        EXPECT_EQ(si.table_select[0][0][2], 19) << "not written";
        EXPECT_EQ(si.subblock_gain[0][0][0], 1);
        EXPECT_EQ(si.subblock_gain[0][0][2], 3);
        EXPECT_EQ(si.region0_count[0][0], c.region0);
        // The two counts add up to 20, so region 1 gets 12 for a pure short block and 13 in the
        // other three cases.
        EXPECT_EQ(si.region1_count[0][0], 20 - c.region0);
        EXPECT_EQ(si.count1table_select[0][0], 1);
        // A second granule follows so that a field read too wide or too narrow in the first one
        // shows up as shifted values here.
        expect_long_granule(1, 0, 2, false);
    }
}

TEST_F(SideInformation, LongGranuleKeepsMixedFlagAndSubblockGains) {
    // The presets stand for values left by an earlier frame. The reader must not clear them for a
    // long granule, so code that uses either field has to look at the window switching and block
    // type first.
    SideInfo& si = stream->side_info;
    si.mixed_block_flag[0][0] = 1;
    si.subblock_gain[0][0][1] = 6;
    BitWriter bits;
    bits.put(0, 9).put(0, 5).put(0, 4);
    long_granule(bits, 1, false);
    long_granule(bits, 2, false);
    read(bits);
    EXPECT_EQ(si.mixed_block_flag[0][0], 1);
    EXPECT_EQ(si.subblock_gain[0][0][1], 6);
}

TEST_F(SideInformation, BlockType0WithWindowSwitchingEndsTheSideInformation) {
    stereo();
    SideInfo& si = stream->side_info;
    // These values mark entries that parsing must not reach. They cover the rest of the first
    // granule/channel as well as later channels and granules.
    si.region0_count[0][0] = 11;
    si.preflag[0][0] = 1;
    si.part2_3_length[0][1] = 777;
    si.part2_3_length[1][0] = 888;
    BitWriter bits;
    bits.put(0, 9).put(0, 3).put(0, 8);
    bits.put(1234, 12).put(10, 9).put(150, 8).put(0, 4).put(1, 1);
    // Block type 0 together with the switching flag is a combination the format does not allow.
    // The fields up to the subblock gains are still read and stored, which is why
    // table_select[0][0][1] becomes 5 below; parsing stops before the region counts and preflag.
    bits.put(0, 2).put(1, 1).put(4, 5).put(5, 5).put(1, 3).put(1, 3).put(1, 3);
    long_granule(bits, 1, false);  // never read
    read(bits);
    EXPECT_EQ(si.part2_3_length[0][0], 1234);
    EXPECT_EQ(si.block_type[0][0], 0);
    EXPECT_EQ(si.table_select[0][0][1], 5);
    EXPECT_EQ(si.region0_count[0][0], 11) << "older value kept";
    EXPECT_EQ(si.preflag[0][0], 1) << "older value kept";
    EXPECT_EQ(si.part2_3_length[0][1], 777) << "the rest of the frame keeps the previous frame's entries";
    EXPECT_EQ(si.part2_3_length[1][0], 888);
    // The length still adds up four entries, old ones included. Entry [1][1] was not preset, so it
    // is read back here rather than assumed.
    EXPECT_EQ(main_data_length(stream->side_info, stream->nch, 2), (1234 + 777 + 888 + si.part2_3_length[1][1] + 7) / 8);
}

TEST_F(SideInformation, LsfReadsOneGranuleWithNineBitScalefacCompress) {
    lsf();
    stereo();
    SideInfo& si = stream->side_info;
    // Granule 1 gets a marker because an LSF frame has a single granule. The marker must survive
    // the read, and it must stay out of the length, which is why main_data_length is called with a
    // granule count of 1 at the end.
    si.part2_3_length[1][0] = 999;
    si.preflag[0][0] = 1;
    BitWriter bits;
    // LSF has an 8-bit main_data_begin, here at its maximum, two private bits for stereo and no
    // scfsi. That makes 10 + 2 * 63 = 136 bits.
    bits.put(255, 8).put(2, 2);
    long_granule(bits, 3, true);
    long_granule(bits, 4, true);
    read(bits);
    EXPECT_EQ(si.main_data_begin, 255);
    EXPECT_EQ(stream->window->history->main_data_begin[0], 255);
    EXPECT_EQ(si.private_bits, 2);
    expect_long_granule(0, 0, 3, true);
    expect_long_granule(0, 1, 4, true);
    EXPECT_EQ(si.part2_3_length[1][0], 999) << "granule 1 is not part of an LSF frame";
    EXPECT_EQ(si.preflag[0][0], 1) << "no preflag bit in LSF";
    EXPECT_EQ(consumed(), 136) << "17 bytes";
    // 103 + 104 = 207 bits round up to 26 bytes. Counting granule 1 would add its 999 bits.
    EXPECT_EQ(main_data_length(stream->side_info, stream->nch, 1), (103 + 104 + 7) / 8);
}

TEST_F(SideInformation, LsfMonoReadsOnePrivateBit) {
    lsf();
    BitWriter bits;
    // One channel has a single private bit: 8 + 1 + 63 = 72 bits.
    bits.put(17, 8).put(1, 1);
    long_granule(bits, 2, true);
    read(bits);
    EXPECT_EQ(stream->side_info.private_bits, 1);
    expect_long_granule(0, 0, 2, true);
    EXPECT_EQ(consumed(), 72) << "9 bytes";
}

// ---- main data and bit reservoir ---------------------------------------------------------

class MainData : public zau_test::Layer3Fixture {
protected:
    // A byte stream whose every byte tells its position.
    static std::vector<uint8_t> numbered(size_t size) {
        std::vector<uint8_t> data(size);
        // 13 is odd, so 256 bytes in a row are all different. Adding i / 256 shifts the pattern
        // from one block to the next: byte 0 is 0 and byte 256 is 1, so data taken from exactly
        // 256 bytes away does not compare equal.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 256);
        return data;
    }

    // Frames at the given positions with the given header-plus-side-information spans, the
    // last one current, the window's read position after its side information.
    void frames(const std::vector<std::pair<int32_t, int32_t>>& layout, int32_t main_data_begin) {
        // Frames go in from oldest to newest, since the window treats the last one pushed as
        // current. Positions count from the start of the present chunk, not of the stream, which
        // matters once a refill has happened.
        for (const auto& [pos, span] : layout) window_push_frame(stream->window, pos, span);
        history_set_main_data_begin(stream->window->history, main_data_begin);
        // fetch_main_data takes the current frame's own bytes from the read position, so the
        // position has to stand just behind the side information: a frame at 100 with a span of 36
        // leaves it at 136.
        window_seek(stream->window, layout.back().first + layout.back().second);
    }

    // The first count bytes of the reader, in stream order.
    std::vector<uint8_t> gathered(int32_t count) const {
        std::vector<uint8_t> out;
        for (int32_t i = 0; i < count; ++i) {
            // The reader holds big-endian words, so byte 0 of a word sits in its top 8 bits (shift
            // 24) and byte 3 in the lowest (shift 0). This undoes the packing that load_bits does.
            out.push_back(static_cast<uint8_t>(stream->bit_reader->word_buffer[i / 4] >> (24 - 8 * (i % 4))));
        }
        return out;
    }

    // The expected bytes from stream position from up to, but not including, to.
    std::vector<uint8_t> run(int32_t from, int32_t to) const {
        return std::vector<uint8_t>(data.begin() + from, data.begin() + to);
    }

    // A window over numbered bytes, in place of the one a case before may have opened.
    void open(size_t size, int32_t chunk) {
        // open_window overwrites the pointer without releasing the old window, so the old one has
        // to be freed first. On the first call the pointer is still null.
        window_free(stream->window);
        data = numbered(size);
        // The window's source gets its own copy; data stays whole so that run can cut the expected
        // bytes from it.
        open_window(data, chunk);
    }

    std::vector<uint8_t> data;
};

TEST_F(MainData, WithoutReservoirTakesTheBytesAfterTheSideInformation) {
    open(1000, 32768);
    frames({{100, 36}}, 0);
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 50));
    EXPECT_EQ(gathered(50), run(136, 186));
    EXPECT_EQ(window_tell(stream->window), 186);
    // The gathered data starts at the reader's first bit, so the reader has to be rewound after
    // the copy.
    EXPECT_EQ(consumed(), 0);
}

TEST_F(MainData, ReservoirWithinThePreviousFrame) {
    open(1000, 32768);
    // The 40 reservoir bytes are 260 to 299, the end of the previous frame. The remaining 60 of
    // the 100 come from behind the current side information, 336 to 395.
    frames({{0, 36}, {300, 36}}, 40);
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 100));
    std::vector<uint8_t> expected = run(260, 300);
    const auto own = run(336, 396);
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(gathered(100), expected);
    EXPECT_EQ(window_tell(stream->window), 396);
}

TEST_F(MainData, ReservoirAcrossAFrameSkipsItsHeaderCrcAndSideInformation) {
    open(1000, 32768);
    // The middle frame has a CRC: 4 + 2 + 32 bytes before its main data.
    frames({{0, 36}, {200, 38}, {400, 36}}, 250);
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 260));
    // The middle frame holds 400 - 238 = 162 bytes of main data, so 250 - 162 = 88 bytes come from
    // the end of the first frame, starting at 112. The current frame adds the last 10: 88 + 162 +
    // 10 = 260.
    std::vector<uint8_t> expected = run(200 - (250 - 162), 200);
    for (const auto& part : {run(238, 400), run(436, 446)}) expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_EQ(expected.size(), 260u);
    EXPECT_EQ(gathered(260), expected);
}

TEST_F(MainData, ReservoirLargerThanTheMainDataTakesOnlyReservoirBytes) {
    open(1000, 32768);
    frames({{0, 36}, {300, 36}}, 100);
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 30));
    // The reservoir starts at 300 - 100 = 200 and is read from its beginning, so the 30 bytes end
    // at 230 and not at the frame header. Nothing is taken from the current frame, and the read
    // position stays at 336.
    EXPECT_EQ(gathered(30), run(200, 230));
    EXPECT_EQ(window_tell(stream->window), 336);
}

TEST_F(MainData, ReservoirAndMainDataAcrossARefillJoinWithoutGap) {
    open(1000, 400);
    frames({{0, 36}, {300, 36}}, 150);
    // The current frame's main data runs past the first chunk of 400 bytes.
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 300));
    std::vector<uint8_t> expected = run(150, 300);
    // 150 of the 300 bytes are the frame's own and run from 336 to 485, so the refill at byte 400
    // falls in the middle of the copy.
    const auto own = run(336, 486);
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(gathered(300), expected);
    // The next frame, at byte 486 (position 86 of the new chunk), reaches back into the bytes
    // of the chunk before the refill.
    EXPECT_EQ(stream->window->history->header_pos[0], -100);
    frames({{86, 36}}, 100);
    EXPECT_TRUE(fetch_main_data(stream->bit_reader, stream->window, 100));
    // The 100 bytes are 14 from before the refill (386 to 399) and 86 from the new chunk. Both
    // parts are main data of the frame at 300.
    EXPECT_EQ(gathered(100), run(386, 486));
}

TEST_F(MainData, MainDataEndingExactlyAtTheEndOfTheDataNeedsNoMoreBytes) {
    open(400, 400);
    frames({{0, 36}, {200, 36}}, 64);
    zau_test::Layer3Records* s = stream.get();
    // 64 bytes come from the reservoir and 164 from the current frame, 236 to 399, which uses up
    // the data exactly. Asking for another chunk at this point would escape with the end-of-data
    // code, and run_armed would return that instead of the lambda's 1.
    EXPECT_EQ(run_armed(s->window, [s] { return fetch_main_data(s->bit_reader, s->window, 228) ? 1 : 0; }), 1) << "no escape";
    std::vector<uint8_t> expected = run(136, 200);
    const auto own = run(236, 400);
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(gathered(228), expected);
}

TEST_F(MainData, MainDataPastTheEndOfTheDataEscapes) {
    open(400, 400);
    frames({{200, 36}}, 0);
    zau_test::Layer3Records* s = stream.get();
    // Main data starts at 236 and 164 bytes are left, so a request for 200 needs a chunk that does
    // not exist. The error arrives as run_armed's result and not as a return value of
    // fetch_main_data.
    EXPECT_EQ(run_armed(s->window, [s] { return fetch_main_data(s->bit_reader, s->window, 200) ? 1 : 0; }), ZAU_ERR_END_OF_DATA);
}

// Many short frames before the current one, each a 13-byte header and side information
// followed by main_data bytes of main data (none: the next header follows at once); before them
// one frame with 100 bytes of main data, and before that `leading` frames without main data.
// The reservoir is the last main_data_begin bytes of those main data areas, however many frames
// it crosses, up to the depth of the window's frame positions.
TEST_F(MainData, ReservoirCrossesEveryShortFrameBeforeIt) {
    struct Case {
        const char* what;
        int32_t leading;
        int32_t short_frames;
        int32_t main_data;  // bytes of main data in each short frame
        int32_t main_data_begin;
        bool reached;
    };
    // The limit counts frames, not bytes. With 254 empty frames, the 100-byte frame is the 255th
    // before the current one and is still found; one more empty frame puts it out of reach. In the
    // fourth case the 255 one-byte frames supply the 255 bytes themselves, so the 100-byte frame
    // is not needed.
    const Case cases[] = {
        {"twenty frames without main data", 0, 20, 0, 60, true},
        {"254 frames without main data, after 100 more", 100, 254, 0, 60, true},
        {"255 frames without main data: beyond the frames the window keeps", 100, 255, 0, 60, false},
        {"255 frames of one byte of main data each", 10, 255, 1, 255, true},
        {"30 frames of nine bytes each", 0, 30, 9, 255, true},
    };
    constexpr int32_t kSpan = 13;
    // Longer than the largest main_data_begin, so that the current frame adds at least 280 - 255 =
    // 25 bytes in each case.
    constexpr int32_t kLength = 280;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 8000 bytes fit in one chunk, so no refill moves the frames and the depth of the
        // frame positions is what decides the outcome.
        open(8000, 32768);
        std::vector<std::pair<int32_t, int32_t>> layout;
        std::vector<uint8_t> areas;  // the main data areas of the earlier frames, in stream order
        int32_t pos = 0;
        // Lays the next frame at pos, adds its main data to areas and moves pos to the frame after
        // it. Headers and side information never enter areas, so its tail is directly the expected
        // reservoir.
        const auto frame = [&](int32_t main_data) {
            layout.push_back({pos, kSpan});
            const auto area = run(pos + kSpan, pos + kSpan + main_data);
            areas.insert(areas.end(), area.begin(), area.end());
            pos += kSpan + main_data;
        };
        for (int32_t i = 0; i < c.leading; ++i) frame(0);
        frame(100);
        for (int32_t i = 0; i < c.short_frames; ++i) frame(c.main_data);
        const int32_t current = pos;
        // The current frame is added without the lambda because its bytes are the frame's own main
        // data and not part of the reservoir.
        layout.push_back({current, kSpan});
        frames(layout, c.main_data_begin);

        EXPECT_EQ(fetch_main_data(stream->bit_reader, stream->window, kLength), c.reached);
        const int32_t own = kLength - c.main_data_begin;
        // The own bytes are passed over even when the reservoir is not reached, so the search for
        // the next frame starts at the same place either way.
        EXPECT_EQ(window_tell(stream->window), current + kSpan + own);
        // After a failed fetch the reader's content is not specified by this test, so it is not
        // compared.
        if (!c.reached) continue;
        std::vector<uint8_t> expected(areas.end() - c.main_data_begin, areas.end());
        const auto tail = run(current + kSpan, current + kSpan + own);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(gathered(kLength), expected);
    }
}

// The frames before the current one move into the history with every refill; one whose header
// falls out of the history is no longer known.
TEST_F(MainData, ReservoirIntoAFrameThatSlidOutOfTheHistoryIsNotKnown) {
    struct Case {
        const char* what;
        int32_t main_data_begin;
        bool reached;
    };
    const Case cases[] = {
        {"within the frame still in the history", 200, true},
        {"into the frame before it, whose header slid out", 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(6000, 2500);
        window_push_frame(stream->window, 100, 13);
        window_push_frame(stream->window, 2300, 13);
        // Seeking to the end of the chunk makes the window read the next one. The frame at 2300
        // then lies 200 bytes before the new chunk; the one at 100 would lie 2400 before it. The
        // zero data_offset checked next marks an entry whose frame is no longer known.
        window_seek(stream->window, 2500);  // the end of the chunk: refills
        ASSERT_EQ(stream->window->history->data_offset[1], 0) << "the frame at 100 slid out";
        // The current frame at byte 2550 of the stream.
        frames({{50, 13}}, c.main_data_begin);
        EXPECT_EQ(fetch_main_data(stream->bit_reader, stream->window, 300), c.reached);
        if (c.reached) {
            std::vector<uint8_t> expected = run(2550 - 200, 2550);
            const auto own = run(2563, 2663);
            expected.insert(expected.end(), own.begin(), own.end());
            EXPECT_EQ(gathered(300), expected);
        }
    }
}

TEST_F(MainData, ReservoirBeforeTheFirstFrameIsNotMainData) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> layout;
        int32_t main_data_begin;
    };
    // In the second case there are bytes in front of the frame, but no known frame owns them, so
    // they must not be taken for main data. In the third, the frame at 300 offers 500 - 336 = 164
    // bytes where 300 are asked for.
    const Case cases[] = {
        {"first frame of the stream", {{0, 36}}, 100},
        {"first frame after a jump, deep in the chunk", {{500, 36}}, 100},
        {"reaching before the earliest frame", {{300, 36}, {500, 36}}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1000, 32768);
        frames(c.layout, c.main_data_begin);
        EXPECT_FALSE(fetch_main_data(stream->bit_reader, stream->window, 200));
        window_free(stream->window);
        // The pointer has to be cleared after the free, because both open() and TearDown free
        // whatever it still points to.
        stream->window = nullptr;
    }
}

TEST_F(MainData, ReservoirAfterAResetIsNotMainData) {
    open(2000, 1000);
    window_push_frame(stream->window, 0, 36);
    window_push_frame(stream->window, 300, 36);
    // The reset forgets the frames as well as the bytes: the two frames pushed before it must not
    // serve as reservoir for what follows.
    window_reset(stream->window);
    // The current frame at byte 1300 of the stream, in the chunk read after the reset.
    frames({{300, 36}}, 100);
    EXPECT_FALSE(fetch_main_data(stream->bit_reader, stream->window, 200));
    // The frame's own 200 - 100 = 100 bytes are still consumed, from 336 to 436.
    EXPECT_EQ(window_tell(stream->window), 436);
}

// ---- scale factors ------------------------------------------------------------------------

class Scalefactors : public zau_test::Layer3Fixture {
protected:
    // count values of bits each, value i being (start + i) masked to the field.
    static void values(BitWriter& bits, int32_t count, int32_t width, int32_t start) {
        // The mask keeps each value within its field, so values wrap: with 3 bits and start 1 they
        // run 1 to 7, then 0.
        for (int32_t i = 0; i < count; ++i) bits.put(static_cast<uint32_t>(start + i) & ((1u << width) - 1), width);
    }
    // Works on channel 0 throughout. The granule is a parameter because granule 1 may take over
    // factors from granule 0.
    void read_mpeg1(const BitWriter& bits, int32_t gr) {
        load_bits(bits, stream->bit_reader);
        read_scalefactors_mpeg1(stream->bit_reader, stream->side_info, gr, 0);
    }
    const int32_t* slots(int32_t gr, int32_t ch) const { return stream->side_info.scalefac[gr][ch]; }
};

TEST_F(Scalefactors, Mpeg1LongBlockUsesSlen1ThenSlen2) {
    stream->side_info.scalefac_compress[0][0] = 11;  // slen1 3, slen2 1
    BitWriter bits;
    // Bands 0 to 10 use the first length and bands 11 to 20 the second: 11 * 3 + 10 * 1 = 43 bits.
    // Slots 21 and 22 have no factor in the stream and must be set to zero.
    values(bits, 11, 3, 1);
    values(bits, 10, 1, 0);
    read_mpeg1(bits, 0);
    for (int32_t band = 0; band < 11; ++band) EXPECT_EQ(slots(0, 0)[band], (band + 1) & 7) << band;
    for (int32_t band = 11; band < 21; ++band) EXPECT_EQ(slots(0, 0)[band], (band - 11) & 1) << band;
    EXPECT_EQ(slots(0, 0)[21], 0);
    EXPECT_EQ(slots(0, 0)[22], 0);
    EXPECT_EQ(consumed(), 43);
}

TEST_F(Scalefactors, Mpeg1CompressZeroReadsNothing) {
    SideInfo& si = stream->side_info;
    // The slots start at 9 and the stream holds ones, so a slot that was skipped, or filled from
    // the stream, would not be zero.
    for (int32_t& slot : si.scalefac[0][0]) slot = 9;
    read_mpeg1(BitWriter().put(0xFFFF, 16), 0);
    for (int32_t i = 0; i < 23; ++i) EXPECT_EQ(slots(0, 0)[i], 0) << i;
    EXPECT_EQ(consumed(), 0);
}

TEST_F(Scalefactors, Mpeg1Granule1ReusesTheGroupsScfsiMarks) {
    SideInfo& si = stream->side_info;
    // Granule 0 gets recognizable values directly, without parsing, so that a copied factor can be
    // told from one read.
    for (int32_t band = 0; band < 21; ++band) si.scalefac[0][0][band] = band % 16;
    si.scalefac_compress[1][0] = 15;  // slen1 4, slen2 3
    const int32_t scfsi[4] = {1, 0, 1, 0};
    // The groups cover bands 0-5, 6-10, 11-15 and 16-20. With marks 1, 0, 1, 0 the first and third
    // are copied from granule 0, and the stream holds only the other two: 5 * 4 + 5 * 3 = 35 bits.
    for (int32_t group = 0; group < 4; ++group) si.scfsi[0][group] = scfsi[group];
    BitWriter bits;
    values(bits, 5, 4, 9);  // bands 6..10
    values(bits, 5, 3, 2);  // bands 16..20
    read_mpeg1(bits, 1);
    for (int32_t band = 0; band < 21; ++band) {
        const bool reused = band < 6 || (band >= 11 && band < 16);
        // Values read count from the first band of their group: band 6 gets 9 and band 10 gets 13,
        // then band 16 gets 2 and band 20 gets 6.
        const int32_t expected = reused ? band % 16 : band < 11 ? (9 + band - 6) & 15 : (2 + band - 16) & 7;
        EXPECT_EQ(slots(1, 0)[band], expected) << band;
    }
    EXPECT_EQ(consumed(), 35);

    // With all four marks set, the copy has to replace the values the first read left in granule
    // 1, although scalefac_compress still asks for nonzero lengths.
    for (int32_t group = 0; group < 4; ++group) si.scfsi[0][group] = 1;
    read_mpeg1(BitWriter(), 1);
    for (int32_t band = 0; band < 21; ++band) EXPECT_EQ(slots(1, 0)[band], band % 16) << band;
    EXPECT_EQ(consumed(), 0) << "scfsi 1111 reads no scale factor bits";
}

TEST_F(Scalefactors, Mpeg1ShortAndMixedBlocks) {
    SideInfo& si = stream->side_info;
    si.window_switching_flag[0][0] = 1;
    si.block_type[0][0] = 2;
    si.scalefac_compress[0][0] = 13;  // slen1 3, slen2 3
    for (int32_t mixed : {0, 1}) {
        SCOPED_TRACE(mixed ? "mixed" : "short");
        si.mixed_block_flag[0][0] = mixed;
        for (int32_t& slot : si.scalefac[0][0]) slot = 99;
        // A short block has 12 bands of three windows, 36 factors. A mixed one has 8 long bands
        // and 9 short bands of three windows, 8 + 27 = 35.
        const int32_t count = mixed ? 35 : 36;
        BitWriter bits;
        values(bits, count, 3, 1);
        read_mpeg1(bits, 0);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(slots(0, 0)[i], (1 + i) & 7) << i;
        // Three more slots, one per window of the last short band, have no factor in the stream
        // and are zeroed. The 99 behind them shows where writing ends.
        for (int32_t i = count; i < count + 3; ++i) EXPECT_EQ(slots(0, 0)[i], 0) << i;
        EXPECT_EQ(slots(0, 0)[count + 3], 99) << "not written";
        EXPECT_EQ(consumed(), count * 3);
    }
}

TEST_F(Scalefactors, Mpeg1ScfsiIgnoredForShortBlocks) {
    SideInfo& si = stream->side_info;
    si.window_switching_flag[1][0] = 1;
    si.block_type[1][0] = 2;
    si.scalefac_compress[1][0] = 5;  // slen1 1, slen2 1
    // The marks apply to long blocks. If they were followed here, granule 0's factors would be
    // copied and fewer than the 36 bits would be consumed.
    for (int32_t group = 0; group < 4; ++group) si.scfsi[0][group] = 1;
    BitWriter bits;
    values(bits, 36, 1, 1);
    read_mpeg1(bits, 1);
    EXPECT_EQ(consumed(), 36);
}

class LsfScalefactors : public Scalefactors {
protected:
    // The base SetUp creates the stream that lsf() and stereo() change, so it has to run first.
    void SetUp() override {
        Scalefactors::SetUp();
        lsf();
        stereo();
    }
    // Takes no granule, since LSF has one per frame. The header is passed because the intensity
    // mode of the second channel changes how scalefac_compress is split up.
    void read_lsf(const BitWriter& bits, int32_t ch) {
        load_bits(bits, stream->bit_reader);
        read_scalefactors_lsf(stream->bit_reader, stream->header, stream->side_info, ch);
    }
};

TEST_F(LsfScalefactors, LengthsRowsAndPreflagFromScalefacCompress) {
    struct Case {
        int32_t compress;
        int32_t lengths[4];
        int32_t counts[4];
        int32_t preflag;
    };
    // Three ranges are split differently. Below 400, 214 gives 214 >> 4 = 13, so 13 / 5 = 2 and 13
    // % 5 = 3, then 1 and 2 from the low bits. From 400, 487 leaves 87: 87 >> 2 = 21 gives 4 and
    // 1, and 87 % 4 = 3. From 500, 510 leaves 10, so 10 / 3 = 3 and 10 % 3 = 1, with preflag set.
    const Case cases[] = {
        {(2 * 5 + 3) << 4 | 1 << 2 | 2, {2, 3, 1, 2}, {6, 5, 5, 5}, 0},
        {400 + ((4 * 5 + 1) << 2 | 3), {4, 1, 3, 0}, {6, 5, 7, 3}, 0},
        {500 + 3 * 3 + 1, {3, 1, 0, 0}, {11, 10, 0, 0}, 1},
        {511, {3, 2, 0, 0}, {11, 10, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compress);
        stream->side_info.scalefac_compress[0][0] = c.compress;
        BitWriter bits;
        int32_t total = 0;
        std::vector<int32_t> expected;
        for (int32_t p = 0; p < 4; ++p) {
            for (int32_t i = 0; i < c.counts[p]; ++i) {
                // A partition of length 0 has no bits in the stream, but its bands still occupy
                // slots and must come out as zero. Adding p makes the partitions start at
                // different values.
                const int32_t value = c.lengths[p] ? (i + p) & ((1 << c.lengths[p]) - 1) : 0;
                if (c.lengths[p]) bits.put(value, c.lengths[p]);
                total += c.lengths[p];
                expected.push_back(value);
            }
        }
        read_lsf(bits, 0);
        for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(slots(0, 0)[i], expected[i]) << i;
        EXPECT_EQ(slots(0, 0)[21], 0);
        EXPECT_EQ(stream->side_info.preflag[0][0], c.preflag);
        EXPECT_EQ(consumed(), total);
    }
}

TEST_F(LsfScalefactors, IntensityPositionsAtTheirMaximumAreMarked) {
    stream->header.mode = 1;
    stream->header.mode_extension = 1;
    // t = 240: lengths (3, 3, 0, 0), counts (6, 6, 6, 3); bit 0 is intensity_scale.
    stream->side_info.scalefac_compress[0][1] = 240 << 1 | 1;
    // Set beforehand to show that the reader clears it: LSF derives preflag from
    // scalefac_compress, and the intensity split does not set it.
    stream->side_info.preflag[0][1] = 1;
    BitWriter bits;
    // Odd entries hold 7, the largest 3-bit value; even ones stay below it because of the
    // remainder.
    for (int32_t i = 0; i < 12; ++i) bits.put(i % 2 ? 7 : i % 7, 3);
    read_lsf(bits, 1);
    // The maximum of the field is stored negated, so -7 remains distinct from a real position.
    // Slots 12 to 21 have length 0 and stay at plain zero, though zero is also the largest value
    // such a field could hold.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(slots(0, 1)[i], i % 2 ? -7 : i % 7) << i;
    for (int32_t i = 12; i < 22; ++i) EXPECT_EQ(slots(0, 1)[i], 0) << i;
    EXPECT_EQ(stream->side_info.preflag[0][1], 0);
    EXPECT_EQ(consumed(), 36);
}

TEST_F(LsfScalefactors, IntensityLayoutOnlyForTheSecondChannel) {
    stream->header.mode_extension = 3;
    stream->side_info.scalefac_compress[0][0] = 4 << 4;  // lengths (0, 4, 0, 0) without intensity
    BitWriter bits;
    // The first partition has length 0, so these five values land in slots 6 to 10. 15 is the
    // largest 4-bit value, yet it stays positive because channel 0 holds scale factors and not
    // intensity positions.
    for (int32_t i = 0; i < 5; ++i) bits.put(15, 4);
    read_lsf(bits, 0);
    for (int32_t i = 6; i < 11; ++i) EXPECT_EQ(slots(0, 0)[i], 15) << i;
}

TEST_F(LsfScalefactors, IntensityCompress510And511ReadNothing) {
    stream->header.mode_extension = 1;
    for (int32_t compress : {510, 511}) {
        stream->side_info.scalefac_compress[0][1] = compress;
        // The old 5s and the stream of ones make both a slot left alone and a stray read visible.
        for (int32_t& slot : stream->side_info.scalefac[0][1]) slot = 5;
        read_lsf(BitWriter().put(0xFFFFFF, 24), 1);
        for (int32_t i = 0; i < 22; ++i) EXPECT_EQ(slots(0, 1)[i], 0) << i;
        EXPECT_EQ(consumed(), 0);
    }
}

TEST_F(LsfScalefactors, ShortAndMixedBlocksFillTheirSlots) {
    SideInfo& si = stream->side_info;
    // The layout follows block_type here; window_switching_flag stays zero, unlike in the MPEG-1
    // test.
    si.block_type[0][0] = 2;
    si.scalefac_compress[0][0] = 500 + 2 * 3 + 2;  // lengths (2, 2, 0, 0)
    for (int32_t mixed : {0, 1}) {
        SCOPED_TRACE(mixed ? "mixed" : "short");
        si.mixed_block_flag[0][0] = mixed;
        for (int32_t& slot : si.scalefac[0][0]) slot = 99;
        // A mixed LSF block has 6 long bands where MPEG-1 has 8, hence 6 + 9 * 3 = 33. At 2 bits
        // each that is 66 bits, against 72 for a short block.
        const int32_t count = mixed ? 33 : 36;
        BitWriter bits;
        for (int32_t i = 0; i < count; ++i) bits.put(i & 3, 2);
        read_lsf(bits, 0);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(slots(0, 0)[i], i & 3) << i;
        for (int32_t i = count; i < count + 3; ++i) EXPECT_EQ(slots(0, 0)[i], 0) << i;
        EXPECT_EQ(slots(0, 0)[count + 3], 99);
        EXPECT_EQ(consumed(), 2 * count);
    }
}

}  // namespace
