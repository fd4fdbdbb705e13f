// Layer I decoding of hand-made frames: allocation, scale factors, dequantisation and the
// rounding to 16-bit subband values, read back from the frame's LayerIData.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "api/audio_stream.h"
#include "decoder/frame_header.h"
#include "decoder/subband_output.h"
#include "decoder/tables.h"
#include "support/frame_writer.h"
#include "support/test_support.h"

using namespace zau_test;

namespace {

// 44100 Hz, 448000 bit/s: 484-byte frames.
// 448 kbit/s at 44100 Hz.
FrameSpec layer1_format(int mode, int mode_extension = 0) {
    FrameSpec format;
    format.layer = zau::kLayerI;
    format.bitrate_index = 14;
    format.sampling_frequency = 0;
    format.mode = mode;
    format.mode_extension = mode_extension;
    return format;
}

// The 16-bit values that the last block left at the start of LayerIData's sample array.
std::vector<int16_t> block_values(const AudioStream* stream) {
    std::vector<int16_t> values(64);
    std::memcpy(values.data(), stream->layer1.sample, 128);
    return values;
}

// Allocation fields of a mono frame: the given codes for subbands 0.., 0 for the rest.
void put_mono_allocation(FrameWriter& w, const std::vector<int>& allocation) {
    for (int sb = 0; sb < 32; ++sb) w.put(sb < static_cast<int>(allocation.size()) ? allocation[sb] : 0, 4);
}

TEST(ScalefactorTable, HoldsTheStandardsScaleFactorsTimes16384) {
    zau::build_scalefactor_table();
    EXPECT_EQ(zau::ScalefactorTable[0], 32768.0f);
    EXPECT_EQ(zau::ScalefactorTable[3], 16384.0f);
    // Entries 1 and 62 of the standard's table: 1.58740105196820 and 0.00000120155435.
    EXPECT_FLOAT_EQ(zau::ScalefactorTable[1], static_cast<float>(1.58740105196820 * 16384));
    EXPECT_FLOAT_EQ(zau::ScalefactorTable[62], static_cast<float>(0.00000120155435 * 16384));
    EXPECT_EQ(zau::ScalefactorTable[63], 0.015625f);
}

// The rounding rule of both layers: nearest, ties to even, out of range gives -32768.
TEST(SubbandRounding, NearestTiesToEvenOutOfRangeToMinimum) {
    const struct {
        float in;
        int16_t out;
    } cases[] = {
        {0.5f, 0},           {1.5f, 2},           {2.5f, 2},         {-0.5f, 0},         {-1.5f, -2},        {-2.5f, -2},
        {2.4999f, 2},        {-2.5001f, -3},      {32766.5f, 32766}, {32767.49f, 32767}, {32767.5f, -32768}, {40000.0f, -32768},
        {-32768.5f, -32768}, {-32768.6f, -32768}, {-1e9f, -32768},   {NAN, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(zau::round_subband_value(c.in), c.out) << c.in;
}

TEST(Layer1, FifteenBitCodesAtTheLargestScalefactor) {
    FrameWriter w(layer1_format(3));
    put_mono_allocation(w, {14, 14, 14, 14});
    for (int sb = 0; sb < 4; ++sb) w.put(0, 6);
    for (int block = 0; block < 12; ++block) {
        for (uint32_t code : {0u, 16383u, 32766u, 32767u}) w.put(code, 15);
    }
    MemoryStream memory(w.frame());
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    EXPECT_EQ(frame->nch, 1);
    EXPECT_EQ(frame->sample_count, 384);
    EXPECT_EQ(memory.stream()->pcm_write_pos, frame->pcm + 384);
    const auto values = block_values(memory.stream());
    EXPECT_EQ(values[0], -32767);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 32767);
    EXPECT_EQ(values[3], -32768) << "32769.0 is out of range";
    for (int sb = 4; sb < 32; ++sb) EXPECT_EQ(values[sb], 0);
    EXPECT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), ZAU_ERR_END_OF_DATA);
}

TEST(Layer1, AllocationFifteenConsumesSixteenBitsAndIsSilent) {
    FrameWriter w(layer1_format(3));
    put_mono_allocation(w, {15, 14});
    w.put(0, 6);
    w.put(0, 6);
    for (int block = 0; block < 12; ++block) {
        w.put(0xFFFF, 16);
        w.put(32766, 15);
    }
    MemoryStream memory(w.frame());
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    const auto values = block_values(memory.stream());
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 32767) << "the codes after the 16-bit ones stay aligned";
}

TEST(Layer1, JointStereoSharesCodesButNotScalefactors) {
    FrameWriter w(layer1_format(1, 0));  // bound 4
    for (int sb = 0; sb < 4; ++sb) {
        w.put(sb == 0 ? 2 : 0, 4);  // channel 0
        w.put(0, 4);                // channel 1
    }
    for (int sb = 4; sb < 32; ++sb) w.put(sb == 4 ? 2 : 0, 4);
    w.put(0, 6);  // subband 0, channel 0
    w.put(0, 6);  // subband 4, channel 0: 32768
    w.put(3, 6);  // subband 4, channel 1: 16384
    for (int block = 0; block < 12; ++block) {
        w.put(6, 3);  // subband 0, channel 0
        w.put(1, 3);  // subband 4, both channels
    }
    MemoryStream memory(w.frame());
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    EXPECT_EQ(frame->nch, 2);
    EXPECT_EQ(frame->sample_count, 384);
    EXPECT_EQ(memory.stream()->pcm_write_pos, frame->pcm + 768);
    EXPECT_EQ(memory.stream()->layer1.allocation[1][4], 2);
    const auto values = block_values(memory.stream());
    EXPECT_EQ(values[0], 28087);  // (6 x 2/7 - 6/7) x 32768 = 28086.86
    EXPECT_EQ(values[32 + 0], 0);
    EXPECT_EQ(values[4], -18725);      // (2/7 - 6/7) x 32768 = -18724.57
    EXPECT_EQ(values[32 + 4], -9362);  // the same code at 16384
}

TEST(Layer1, UnallocatedSubbandIsSilentWhateverItsStaleScalefactor) {
    std::vector<uint8_t> bytes;
    for (int allocation : {3, 0}) {
        FrameWriter w(layer1_format(3));
        put_mono_allocation(w, {0, 0, 0, 0, 0, allocation});
        if (allocation != 0) w.put(7, 6);
        for (int block = 0; block < 12 && allocation != 0; ++block) w.put(15, 4);
        const auto frame = w.frame();
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    MemoryStream memory(bytes);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    EXPECT_NE(block_values(memory.stream())[5], 0);
    ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0);
    EXPECT_EQ(memory.stream()->layer1.scalefactor[0][5], 7) << "kept from the previous frame";
    EXPECT_EQ(block_values(memory.stream())[5], 0);
}

// A payload of all ones: allocation 15 everywhere (16-bit codes), the most bits a Layer I
// frame can ask for; the frame decodes whole without leaving the reader's buffer.
TEST(Layer1, AllOnesPayloadDecodes) {
    for (int mode : {0, 1, 3}) {
        FrameWriter w(layer1_format(mode, 3));
        std::vector<uint8_t> bytes = w.frame();
        std::fill(bytes.begin() + 4, bytes.end(), 0xFF);
        MemoryStream memory(bytes);
        AudioFrame* frame = nullptr;
        ASSERT_EQ(zauGetNextAudioFrame(memory.stream(), &frame), 0) << "mode " << mode;
        EXPECT_EQ(frame->sample_count, 384);
        EXPECT_EQ(memory.stream()->layer1.allocation[0][31], 15);
        const auto values = block_values(memory.stream());
        for (int i = 0; i < 32 * frame->nch; ++i) EXPECT_EQ(values[i], 0) << "allocation 15 is silent";
    }
}

}  // namespace
