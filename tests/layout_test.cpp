// The records that cross the library boundary: with 32-bit pointers every offset and size is
// the documented one (checked at compile time in every 32-bit build); pointer-free records
// have the same layout everywhere; the C and C++ views of the header agree.
#include <gtest/gtest.h>

#include <cstddef>

#include "zauam6.h"

extern "C" {
// Sizes and offsets as the C side sees them, declared with C linkage so that the test at the end
// can compare them with the C++ values at run time.
size_t zau_c_sizeof_audio_frame(void);
size_t zau_c_sizeof_input_window(void);
size_t zau_c_sizeof_audio_source(void);
size_t zau_c_sizeof_side_info(void);
size_t zau_c_offset_window_chunk_time(void);
size_t zau_c_offset_callback_user_data(void);
}

// The checks run in the compiler, so a moved field stops the build. The message is pasted from the
// arguments and names the field, for example FrameHeader.bound.
#define OFFSET(type, field, value) static_assert(offsetof(type, field) == (value), #type "." #field)
#define SIZE(type, value) static_assert(sizeof(type) == (value), "sizeof " #type)

// Records without pointers: the same on every build.
SIZE(RatePosition, 8);
SIZE(AbsPosition, 12);
// Both stream descriptions are 13 fields of four bytes, 52 in total, but in a different order:
// channels is at 8 here and at 4 in AudioStreamInfo2. Equal sizes do not make them
// interchangeable.
SIZE(AudioStreamInfo, 52);
SIZE(AudioStreamInfo2, 52);
SIZE(StreamListEntry, 12);
SIZE(FrameHistory, 120);
OFFSET(AudioStreamInfo2, version, 0);
OFFSET(AudioStreamInfo2, channels, 4);
OFFSET(AudioStreamInfo2, bitrate, 8);
OFFSET(AudioStreamInfo2, sampling_rate, 12);
OFFSET(AudioStreamInfo2, copyright, 16);
OFFSET(AudioStreamInfo2, original_copy, 20);
OFFSET(AudioStreamInfo2, protection_bit, 24);
OFFSET(AudioStreamInfo2, layer, 28);
OFFSET(AudioStreamInfo2, mode, 32);
OFFSET(AudioStreamInfo2, mode_extension, 36);
OFFSET(AudioStreamInfo2, emphasis, 40);
OFFSET(AudioStreamInfo2, padding_bit, 44);
OFFSET(AudioStreamInfo2, private_bit, 48);
OFFSET(AudioStreamInfo, format, 0);
OFFSET(AudioStreamInfo, layer, 4);
OFFSET(AudioStreamInfo, channels, 8);
OFFSET(AudioStreamInfo, bitrate, 12);
OFFSET(AudioStreamInfo, sampling_rate, 16);
OFFSET(AudioStreamInfo, padding_bit, 20);
OFFSET(AudioStreamInfo, private_bit, 24);
OFFSET(AudioStreamInfo, mode, 28);
OFFSET(AudioStreamInfo, mode_extension, 32);
OFFSET(AudioStreamInfo, copyright, 36);
OFFSET(AudioStreamInfo, original_copy, 40);
OFFSET(AudioStreamInfo, emphasis, 44);
OFFSET(AudioStreamInfo, reserved, 48);
// The fields from id to version_id sit at consecutive byte offsets 0 to 12. The next field, bound,
// starts at 16, so three padding bytes lie between them; another one-byte field could go there
// without moving the rest.
SIZE(FrameHeader, 40);
OFFSET(FrameHeader, id, 0);
OFFSET(FrameHeader, layer, 1);
OFFSET(FrameHeader, protection_bit, 2);
OFFSET(FrameHeader, bitrate_index, 3);
OFFSET(FrameHeader, sampling_frequency, 4);
OFFSET(FrameHeader, padding_bit, 5);
OFFSET(FrameHeader, private_bit, 6);
OFFSET(FrameHeader, mode, 7);
OFFSET(FrameHeader, mode_extension, 8);
OFFSET(FrameHeader, copyright, 9);
OFFSET(FrameHeader, original_copy, 10);
OFFSET(FrameHeader, emphasis, 11);
OFFSET(FrameHeader, version_id, 12);
OFFSET(FrameHeader, bound, 16);
OFFSET(FrameHeader, reserved, 20);
OFFSET(FrameHeader, frame_length, 24);
OFFSET(FrameHeader, side_info_length, 28);
OFFSET(FrameHeader, frames_decoded, 32);
OFFSET(FrameHeader, fixed_header, 36);
// Three tables of 256 bytes each.
SIZE(LayerIData, 768);
OFFSET(LayerIData, allocation, 0);
OFFSET(LayerIData, scalefactor, 256);
OFFSET(LayerIData, sample, 512);
// Scale factors and samples take 768 bytes each, three times the size of the allocation table: 256
// + 256 + 768 + 768 = 2048.
SIZE(LayerIIData, 2048);
OFFSET(LayerIIData, allocation, 0);
OFFSET(LayerIIData, scfsi, 256);
OFFSET(LayerIIData, scalefactor, 512);
OFFSET(LayerIIData, sample, 1280);
// Fields kept per granule and channel take 2 * 2 * 4 = 16 bytes, and those with three entries,
// table_select and subblock_gain, take 48. Inserting a field shifts each offset after it.
SIZE(SideInfo, 1352);
OFFSET(SideInfo, main_data_begin, 0);
OFFSET(SideInfo, private_bits, 4);
OFFSET(SideInfo, scfsi, 8);
OFFSET(SideInfo, part2_3_length, 40);
OFFSET(SideInfo, big_values, 56);
OFFSET(SideInfo, global_gain, 72);
OFFSET(SideInfo, scalefac_compress, 88);
OFFSET(SideInfo, window_switching_flag, 104);
OFFSET(SideInfo, block_type, 120);
OFFSET(SideInfo, mixed_block_flag, 136);
OFFSET(SideInfo, table_select, 152);
OFFSET(SideInfo, subblock_gain, 200);
OFFSET(SideInfo, region0_count, 248);
OFFSET(SideInfo, region1_count, 264);
OFFSET(SideInfo, preflag, 280);
OFFSET(SideInfo, scalefac_scale, 296);
OFFSET(SideInfo, count1table_select, 312);
// The rest of the record, 1352 - 328 = 1024 bytes, is 64 four-byte slots for each of the 2 * 2
// granule/channel pairs.
OFFSET(SideInfo, scalefac, 328);

#if UINTPTR_MAX == 0xFFFFFFFFu
// With 32-bit pointers: exactly the documented layouts.
SIZE(AudioFrame, 40);
// The records from here to the end of the block hold pointers, so their numbers are valid for
// 4-byte pointers alone. In this one the pointer, pcm, comes last.
OFFSET(AudioFrame, nch, 0);
OFFSET(AudioFrame, bitrate, 4);
OFFSET(AudioFrame, sampling_rate, 8);
OFFSET(AudioFrame, reserved, 12);
OFFSET(AudioFrame, time, 16);
OFFSET(AudioFrame, rate_position, 24);
OFFSET(AudioFrame, sample_count, 32);
OFFSET(AudioFrame, pcm, 36);
// Wider pointers would move the fields behind storage, which is why a 64-bit build skips these
// checks and relies on the comparison with the C view below.
SIZE(InputWindow, 32920);
OFFSET(InputWindow, storage, 32788);
OFFSET(InputWindow, delivered, 32792);
OFFSET(InputWindow, history_length, 32796);
OFFSET(InputWindow, chunk_time, 32800);
OFFSET(InputWindow, data_start, 32816);
OFFSET(InputWindow, data_end, 32820);
OFFSET(InputWindow, read_pos, 32824);
OFFSET(InputWindow, history, 32832);
OFFSET(InputWindow, source_handle, 32836);
OFFSET(InputWindow, source, 32840);
OFFSET(InputWindow, read_notice_record, 32844);
OFFSET(InputWindow, read_notice, 32848);
// The escape point takes the 64 bytes up to reserved3, so its size is part of the layout too.
OFFSET(InputWindow, escape_point, 32852);
OFFSET(InputWindow, reserved3, 32916);
// Thirteen words of four bytes; reserved covers three of them, from 24 to 36.
SIZE(UserCallbackRecord, 52);
OFFSET(UserCallbackRecord, kind, 0);
OFFSET(UserCallbackRecord, header, 4);
OFFSET(UserCallbackRecord, layer1_data, 8);
OFFSET(UserCallbackRecord, layer2_data, 12);
OFFSET(UserCallbackRecord, side_info, 16);
OFFSET(UserCallbackRecord, word5, 20);
OFFSET(UserCallbackRecord, reserved, 24);
OFFSET(UserCallbackRecord, data, 36);
OFFSET(UserCallbackRecord, data_length, 40);
OFFSET(UserCallbackRecord, user_data, 44);
OFFSET(UserCallbackRecord, user_callback, 48);
SIZE(VersionInfo, 16);
OFFSET(VersionInfo, version_number, 0);
OFFSET(VersionInfo, revision_number, 4);
OFFSET(VersionInfo, build_date, 8);
OFFSET(VersionInfo, build_tag, 12);
SIZE(StreamList, 28);
OFFSET(StreamList, kind, 12);
OFFSET(StreamList, filled, 16);
OFFSET(StreamList, capacity, 20);
OFFSET(StreamList, entries, 24);
// A table of 4-byte slots, so a field's slot number is its offset divided by 4: read is slot 1 and
// get_edit_time_position slot 17, the last of 18. Swapping two entries would leave the size
// intact, hence the check by name.
SIZE(AudioSource, 72);
OFFSET(AudioSource, read, 4);
OFFSET(AudioSource, get_stream_list, 8);
OFFSET(AudioSource, get_abs_position, 12);
OFFSET(AudioSource, set_abs_position, 16);
OFFSET(AudioSource, get_rate_position, 20);
OFFSET(AudioSource, set_rate_position, 24);
OFFSET(AudioSource, get_time_position, 28);
OFFSET(AudioSource, set_time_position, 32);
OFFSET(AudioSource, get_property, 36);
OFFSET(AudioSource, set_property, 40);
OFFSET(AudioSource, connect, 56);
OFFSET(AudioSource, get_edit_time_position, 68);
#endif

// Holds for any pointer width: 72 bytes with 4-byte pointers and 144 with 8-byte ones.
TEST(Layout, SourceRecordHasEighteenPointerSlots) { EXPECT_EQ(sizeof(AudioSource), 18 * sizeof(void*)); }

// Covers builds where the 32-bit checks do not apply. Both offsets lie behind pointer fields, so a
// difference in pointer size, packing or alignment between the two languages would show in them.
TEST(Layout, CAndCxxViewsAgree) {
    EXPECT_EQ(zau_c_sizeof_audio_frame(), sizeof(AudioFrame));
    EXPECT_EQ(zau_c_sizeof_input_window(), sizeof(InputWindow));
    EXPECT_EQ(zau_c_sizeof_audio_source(), sizeof(AudioSource));
    EXPECT_EQ(zau_c_sizeof_side_info(), sizeof(SideInfo));
    EXPECT_EQ(zau_c_offset_window_chunk_time(), offsetof(InputWindow, chunk_time));
    EXPECT_EQ(zau_c_offset_callback_user_data(), offsetof(UserCallbackRecord, user_data));
}
