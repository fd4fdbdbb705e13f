// The payload of a Layer I or II frame: the bits the CRC covers, and the rest.
#pragma once

#include "stream_writer/stream_writer.h"

namespace zau_test {

void write_layer12_payload(const FrameDescription& frame, BitWriter& protected_bits, BitWriter& rest);

}  // namespace zau_test
