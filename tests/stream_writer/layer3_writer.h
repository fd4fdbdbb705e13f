// Layer III side information of a frame, given its main_data_begin.
#pragma once

#include "stream_writer/stream_writer.h"

namespace zau_test {

void write_layer3_side_info(const FrameDescription& frame, int32_t main_data_begin, BitWriter& out);

}  // namespace zau_test
