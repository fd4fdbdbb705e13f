// libsoxr (and the OpenMP runtime it pulls in), loaded on the first --rate conversion rather
// than at start-up: zaudec does not link it, and defines here the functions of it that zaudec
// calls, each passing the call on to the library.
#include <soxr.h>

#include "lazy_library.h"

namespace {

const zaudec::LazyLibrary& libsoxr() {
    static const zaudec::LazyLibrary library(ZAUDEC_SOXR_SONAME);
    return library;
}

}  // namespace

extern "C" {

// The specifications are plain records: without the library they stay empty, and the creation
// that takes them fails and says why.
soxr_io_spec_t soxr_io_spec(soxr_datatype_t input, soxr_datatype_t output) {
    auto* spec = libsoxr().function<decltype(soxr_io_spec)>("soxr_io_spec");
    return spec ? spec(input, output) : soxr_io_spec_t{};
}

soxr_quality_spec_t soxr_quality_spec(unsigned long recipe, unsigned long flags) {
    auto* spec = libsoxr().function<decltype(soxr_quality_spec)>("soxr_quality_spec");
    return spec ? spec(recipe, flags) : soxr_quality_spec_t{};
}

soxr_runtime_spec_t soxr_runtime_spec(unsigned threads) {
    auto* spec = libsoxr().function<decltype(soxr_runtime_spec)>("soxr_runtime_spec");
    return spec ? spec(threads) : soxr_runtime_spec_t{};
}

soxr_t soxr_create(double input_rate, double output_rate, unsigned channels, soxr_error_t* error,
                   const soxr_io_spec_t* io, const soxr_quality_spec_t* quality, const soxr_runtime_spec_t* runtime) {
    auto* create = libsoxr().function<decltype(soxr_create)>("soxr_create");
    if (create) return create(input_rate, output_rate, channels, error, io, quality, runtime);
    if (error) *error = libsoxr().loaded() ? "libsoxr lacks soxr_create" : libsoxr().failure().c_str();
    return nullptr;
}

// Called only with a resampler that soxr_create made, so the library is there.
soxr_error_t soxr_process(soxr_t resampler, soxr_in_t input, size_t input_length, size_t* input_done,
                          soxr_out_t output, size_t output_length, size_t* output_done) {
    return libsoxr().function<decltype(soxr_process)>("soxr_process")(resampler, input, input_length, input_done, output,
                                                                   output_length, output_done);
}

void soxr_delete(soxr_t resampler) {
    if (auto* destroy = libsoxr().function<decltype(soxr_delete)>("soxr_delete")) destroy(resampler);
}

}  // extern "C"
