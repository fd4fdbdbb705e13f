#include "source/rate_converter.h"

#include <cmath>

#ifdef ZAU_HAVE_SOXR
#include <soxr.h>

#include "source/lazy_library.h"
#endif

namespace zau {

namespace {

constexpr int32_t kMaxRate = 192000;

#ifdef ZAU_HAVE_SOXR

// libsoxr, loaded by the first band-limited conversion rather than linked, so that programs that
// never convert do not load it (nor the OpenMP runtime it pulls in).
struct Soxr {
    decltype(&soxr_create) create;
    decltype(&soxr_process) process;
    decltype(&soxr_delete) destroy;
    decltype(&soxr_io_spec) io_spec;
    decltype(&soxr_quality_spec) quality_spec;
    decltype(&soxr_runtime_spec) runtime_spec;
};

// Null when the library or one of its functions is missing.
const Soxr* soxr_library() {
    static const LazyLibrary library(ZAU_SOXR_SONAME);
    static const Soxr functions = {library.function<decltype(soxr_create)>("soxr_create"),
                                   library.function<decltype(soxr_process)>("soxr_process"),
                                   library.function<decltype(soxr_delete)>("soxr_delete"),
                                   library.function<decltype(soxr_io_spec)>("soxr_io_spec"),
                                   library.function<decltype(soxr_quality_spec)>("soxr_quality_spec"),
                                   library.function<decltype(soxr_runtime_spec)>("soxr_runtime_spec")};
    const bool complete = functions.create && functions.process && functions.destroy && functions.io_spec &&
                          functions.quality_spec && functions.runtime_spec;
    return complete ? &functions : nullptr;
}

class SoxrConverter final : public RateConverter {
public:
    SoxrConverter(const Soxr& library, soxr_t soxr, double ratio, int32_t channels)
        : library_(library), soxr_(soxr), ratio_(ratio), channels_(channels) {}
    ~SoxrConverter() override { library_.destroy(soxr_); }
    SoxrConverter(const SoxrConverter&) = delete;
    SoxrConverter& operator=(const SoxrConverter&) = delete;

    void push(const int16_t* samples, int32_t count, std::vector<int16_t>* out) override { process(samples, count, out); }
    void flush(std::vector<int16_t>* out) override { process(nullptr, 0, out); }

private:
    // Input null: the end of the signal, whose held samples come out over as many calls as it takes.
    void process(const int16_t* samples, int32_t count, std::vector<int16_t>* out) {
        const size_t room = static_cast<size_t>(std::ceil(count * ratio_)) + 64;
        size_t taken = 0;
        for (;;) {
            const size_t at = out->size();
            out->resize(at + room * static_cast<size_t>(channels_));
            size_t used = 0, made = 0;
            const int16_t* in = samples ? samples + taken * static_cast<size_t>(channels_) : nullptr;
            library_.process(soxr_, in, samples ? static_cast<size_t>(count) - taken : 0, &used, out->data() + at, room, &made);
            out->resize(at + made * static_cast<size_t>(channels_));
            taken += used;
            if (samples ? taken >= static_cast<size_t>(count) && made < room : made == 0) return;
        }
    }

    const Soxr& library_;
    soxr_t soxr_;
    double ratio_;
    int32_t channels_;
};

#endif

// Each output instant between two input samples, at the fraction between them; the last input
// sample is carried into the next push.
class LinearConverter final : public RateConverter {
public:
    LinearConverter(int32_t from_rate, int32_t to_rate, int32_t channels)
        : step_(static_cast<double>(from_rate) / to_rate), channels_(channels), carry_(static_cast<size_t>(channels), 0) {}

    void push(const int16_t* samples, int32_t count, std::vector<int16_t>* out) override {
        if (count <= 0) return;
        // The instants in [-1, count - 1): between sample k (-1: the carried one) and k + 1.
        for (; phase_ < count - 1; phase_ += step_) {
            const int32_t k = static_cast<int32_t>(std::floor(phase_));
            const double f = phase_ - k;
            for (int32_t c = 0; c < channels_; ++c) {
                const int32_t a = k < 0 ? carry_[static_cast<size_t>(c)] : samples[k * channels_ + c];
                const int32_t b = samples[(k + 1) * channels_ + c];
                out->push_back(static_cast<int16_t>(std::lround(a + (b - a) * f)));
            }
        }
        for (int32_t c = 0; c < channels_; ++c) carry_[static_cast<size_t>(c)] = samples[(count - 1) * channels_ + c];
        phase_ -= count;
    }
    void flush(std::vector<int16_t>*) override {}

private:
    double step_;
    int32_t channels_;
    std::vector<int16_t> carry_;
    double phase_ = 0.0;  // the next instant, in input samples from the push's first (-1: the carry)
};

}  // namespace

std::unique_ptr<RateConverter> make_rate_converter(int32_t from_rate, int32_t to_rate, int32_t channels, bool band_limited) {
    if (from_rate < 1 || from_rate > kMaxRate || to_rate < 1 || to_rate > kMaxRate || channels < 1 || channels > 2)
        return nullptr;
#ifdef ZAU_HAVE_SOXR
    if (band_limited) {
        const Soxr* library = soxr_library();
        if (!library) return nullptr;
        // Without dither and on one thread, so that the same input always gives the same output.
        soxr_io_spec_t io = library->io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = library->quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
        const soxr_runtime_spec_t runtime = library->runtime_spec(1);
        soxr_error_t error = nullptr;
        soxr_t soxr = library->create(from_rate, to_rate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
        if (error || !soxr) return nullptr;
        try {
            return std::make_unique<SoxrConverter>(*library, soxr, static_cast<double>(to_rate) / from_rate, channels);
        } catch (...) {
            library->destroy(soxr);
            throw;
        }
    }
#else
    (void)band_limited;
#endif
    return std::make_unique<LinearConverter>(from_rate, to_rate, channels);
}

}  // namespace zau
