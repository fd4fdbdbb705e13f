// The decoders whose libraries this build lacks (libmpg123 and libmad are not there for every
// target): named, so that their columns show "-", but never run.
#include "decoders.h"

namespace zau_bench {

#if !ZAU_BENCH_HAVE_MPG123
const Decoder mpg123_decoder = {"libmpg123", nullptr};
std::string mpg123_decoder_name() { return "absent"; }
#endif
#if !ZAU_BENCH_HAVE_MAD
const Decoder mad_decoder = {"libmad", nullptr};
#endif

}  // namespace zau_bench
