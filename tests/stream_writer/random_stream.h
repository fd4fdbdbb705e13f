// Streams chosen by a ChoiceSource: legal by default (every field within what the standard
// allows, every value codable, every frame's main data within reach of the reservoir), or
// breaking one rule, which the description names.
#pragma once

#include "stream_writer/choice_source.h"
#include "stream_writer/stream_description.h"

namespace zau_test {

StreamDescription random_stream(ChoiceSource& choices);

// Fits the Huffman side of a granule/channel to its values: big_values covering every value
// above 1, a count1 region that ends within the granule, and for each region a table that can
// code it (region counts are chosen for long blocks).
void fit_huffman(const HeaderFields& header, Layer3Channel& channel, ChoiceSource& choices);

}  // namespace zau_test
