// Streams chosen by a ChoiceSource: legal by default (every field within what the standard
// allows, every value codable, every frame's main data within reach of the reservoir), or
// breaking one rule, which the description names.
#pragma once

#include "stream_writer/choice_source.h"
#include "stream_writer/stream_description.h"

namespace zau_test {

enum class StreamShape {
    kAny,
    // A legal Layer III LSF stream of 14 to 40 frames at the lowest bit rate (raised where a frame's
    // data does not fit), its granules mostly sparse: the bit reservoir fills and reaches back
    // over more than nine frames. libmpg123 differs from this library and FFmpeg on some such
    // streams (three frames in a row, both others agreeing), so the fuzzer does not make them.
    kLongLsfRun,
};

StreamDescription random_stream(ChoiceSource& choices, StreamShape shape = StreamShape::kAny);

// Fits the Huffman side of a granule/channel to its values: big_values covering every value
// above 1, a count1 region that ends within the granule, and for each region a table that can
// code it (region counts are chosen for long blocks).
void fit_huffman(const FrameSpec& header, Layer3Channel& channel, ChoiceSource& choices);

}  // namespace zau_test
