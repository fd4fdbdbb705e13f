// The input as the choices of the stream generator: a stream of Layer I, II or III frames made
// by the stream writer, legal or breaking one named rule, decoded by this library and by
// libmpg123. Checked beyond the sanitizers: this library's walk ends with -20 within the
// stream's frames; for a legal stream, both deliver the same channels and sample count and
// their outputs differ by at most the limited-accuracy RMS. A stream that breaks a rule is
// held to crash-freedom and a clean end only: what a decoder makes of it is not prescribed,
// and several of those rules are ones the standard leaves open.
//
// ZAU_DIFFERENTIAL_VERBOSE=1 prints each stream's kind and difference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "harness_check.h"
#include "stream_writer/decoder_comparison.h"
#include "stream_writer/random_stream.h"
#include "stream_writer/stream_writer.h"
#include "zauam6.h"

namespace {

void describe(const zau_test::StreamDescription& description, const zau_test::DecoderComparison& c) {
    const zau_test::FrameSpec& h = description.frames.front().header;
    std::fprintf(stderr,
                 "stream: layer %d, %s, %d Hz, mode %d, crc %d, %zu frames, rule broken: %s\n"
                 "zauam6: %d frames, %d channels, %zu values, end %d; libmpg123: %d channels, %zu values\n"
                 "difference: rms %.3f, max %d over %zu values\n",
                 zau::layer_number(h.layer), h.mpeg1() ? "MPEG-1" : "LSF", zau_test::frame_sampling_rate(h), h.mode,
                 h.crc() ? 1 : 0, description.frames.size(), zau_test::violation_name(description.violation), c.frames,
                 c.channels, c.ours.size(), c.end_code, c.theirs.channels, c.theirs.pcm.size(), c.difference.rms,
                 c.difference.max_abs, c.difference.compared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool verbose = std::getenv("ZAU_DIFFERENTIAL_VERBOSE") != nullptr;
    zau_test::ByteChoices choices(data, size);
    const zau_test::StreamDescription description = zau_test::random_stream(choices);
    const std::vector<uint8_t> bytes = zau_test::write_stream(description);
    const zau_test::DecoderComparison c = zau_test::compare_decoders(bytes);
    if (verbose) describe(description, c);

    ZAU_FUZZ_REQUIRE(c.end_code == ZAU_ERR_END_OF_DATA, "this library's walk did not end with -20");
    ZAU_FUZZ_REQUIRE(static_cast<size_t>(c.frames) <= description.frames.size(), "more frames than written");
    if (description.violation != zau_test::Violation::kNone) return 0;
    const bool agree = c.frames == static_cast<int32_t>(description.frames.size()) && c.channels == c.theirs.channels &&
                       c.ours.size() == c.theirs.pcm.size() && c.difference.rms <= zau_test::kAgreementRms;
    if (!agree) describe(description, c);
    ZAU_FUZZ_REQUIRE(agree, "a legal stream that this library and libmpg123 decode differently");
    return 0;
}
