#include "source/rate_converter.h"

#include <cmath>

#ifdef ZAU_HAVE_SOXR
#include <soxr.h>
#endif

namespace zau {

namespace {

constexpr int32_t kMaxRate = 192000;

#ifdef ZAU_HAVE_SOXR

class SoxrConverter final : public RateConverter {
public:
    SoxrConverter(soxr_t soxr, double ratio, int32_t channels) : soxr_(soxr), ratio_(ratio), channels_(channels) {}
    ~SoxrConverter() override { soxr_delete(soxr_); }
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
            soxr_process(soxr_, in, samples ? static_cast<size_t>(count) - taken : 0, &used, out->data() + at, room, &made);
            out->resize(at + made * static_cast<size_t>(channels_));
            taken += used;
            if (samples ? taken >= static_cast<size_t>(count) && made < room : made == 0) return;
        }
    }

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
    if (from_rate < 1 || from_rate > kMaxRate || to_rate < 1 || to_rate > kMaxRate || channels < 1 || channels > 2) return nullptr;
#ifdef ZAU_HAVE_SOXR
    if (band_limited) {
        // Without dither and on one thread, so that the same input always gives the same output.
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        soxr_t soxr = soxr_create(from_rate, to_rate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
        if (error || !soxr) return nullptr;
        try {
            return std::make_unique<SoxrConverter>(soxr, static_cast<double>(to_rate) / from_rate, channels);
        } catch (...) {
            soxr_delete(soxr);
            throw;
        }
    }
#else
    (void)band_limited;
#endif
    return std::make_unique<LinearConverter>(from_rate, to_rate, channels);
}

}  // namespace zau
