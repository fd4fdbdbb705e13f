// The reports to the user callback of kinds 3 (header accepted) and 4 (frame decoded). The
// callback is handed copies of the decoder's records, taken right before the report, and a
// record whose callback and user value are rewritten from the stream's own: nothing it writes
// into what it is handed is read by the decoder.
#pragma once

struct AudioStream;

namespace zau {

// Kind 3, when a callback is set.
void report_header(AudioStream* stream);

// Kind 4, when a callback is set.
void report_decoded(AudioStream* stream);

}  // namespace zau
