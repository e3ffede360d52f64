/*
 * Computes spectrograms and their display range. spectrogram_layout checks the parameters and cuts
 * the series into windows. compute_spectrogram runs that check first, then demeans and Hann-tapers
 * each window, transforms it with one shared FFTW plan and stores the one-sided density in dB.
 * automatic_db_range then picks a colour range from the stored values. Frames are split into tasks
 * of kFramesPerTask. Each task owns its own input and spectrum buffers and writes only its own
 * rows. All tasks share the taper and the plan read-only, and `out` is assigned only after every
 * frame is done.
 */
#include "dsp/spectrogram.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>

#include "core/parallel_for.hpp"
#include "dsp/fftw_planner.hpp"

namespace kro {
namespace {

// Frames per task of the parallel loop: each task owns one pair of buffers.
constexpr std::size_t kFramesPerTask = 256;
// Values looked at for the low end of the automatic colour range.
constexpr std::size_t kRangeSample = std::size_t{1} << 20;

// One real-to-complex plan of a window size, shared by every frame: each
// task executes it on its own buffers (fftw_malloc gives them the alignment
// of the planning buffers).
class R2cPlan {
public:
    explicit R2cPlan(std::size_t n) {
        auto in = fftw_buffer<double>(n);
        auto out = fftw_buffer<fftw_complex>(n / 2 + 1);
        // The plan is made on throwaway buffers; later executions use each task's own buffers of
        // the same sizes.
        plan_ = plan_r2c(n, in.get(), out.get());
        // A plan that cannot be made is thrown as std::bad_alloc rather than returned as a Status.
        if (!plan_) throw std::bad_alloc();
    }

    void execute(double* in, fftw_complex* out) const { fftw_execute_dft_r2c(plan_.get(), in, out); }

private:
    FftwPlan plan_;
};

// "%g" keeps messages short, e.g. 2.56 prints as "2.56" and 100.0 as "100".
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

Status spectrogram_layout(std::size_t sample_count, double rate, const SpectrogramParams& params,
                          SpectrogramLayout& layout) {
    if (!std::isfinite(rate) || rate <= 0.0)
        return Status::failure("The series has no valid sampling rate (" + number_text(rate) + " samples/s)");
    if (!std::isfinite(params.window_seconds) || params.window_seconds <= 0.0)
        return Status::failure("The window length must be a positive number of seconds, not " +
                               number_text(params.window_seconds));
    if (!std::isfinite(params.overlap_percent) || params.overlap_percent < 0.0 ||
        params.overlap_percent > kMaxSpectrogramOverlap)
        return Status::failure("The overlap must lie between 0 and " + number_text(kMaxSpectrogramOverlap) +
                               " %, not " + number_text(params.overlap_percent));
    // Window length in samples, rounded: 2.56 s at 100 samples/s gives 256.
    const double window = std::round(params.window_seconds * rate);
    // Written as a negated comparison so that a NaN product fails here as well; an infinite one
    // fails the next test.
    if (!(window >= static_cast<double>(kMinSpectrogramWindow)))
        return Status::failure("A window of " + number_text(params.window_seconds) + " s holds " +
                               number_text(window) + " samples at " + number_text(rate) +
                               " samples/s: it needs at least " + std::to_string(kMinSpectrogramWindow));
    if (window > static_cast<double>(sample_count))
        return Status::failure("A window of " + number_text(params.window_seconds) + " s (" + number_text(window) +
                               " samples) is longer than the series (" + std::to_string(sample_count) +
                               " samples): shorten the window or show a longer span");
    SpectrogramLayout l;
    l.window = static_cast<std::size_t>(window);
    // Hop example: a window of 256 at 90 % overlap gives round(25.6) = 26. At 99 % a window of 4
    // rounds to 0, hence the floor of 1 below.
    const double hop = std::round(window * (1.0 - params.overlap_percent / 100.0));
    l.hop = std::max<std::size_t>(1, static_cast<std::size_t>(hop));
    // The window is known to fit, so this cannot wrap. For example, 1000 samples with window 256
    // and hop 26 give 744 / 26 + 1 = 29 frames.
    l.frames = (sample_count - l.window) / l.hop + 1;
    l.bins = l.window / 2 + 1;
    // Dividing the limit, rather than multiplying frames by bins, keeps the test from overflowing.
    if (l.frames > kMaxSpectrogramCells / l.bins)
        return Status::failure("The spectrogram would hold " + std::to_string(l.frames) + " windows of " +
                               std::to_string(l.bins) + " frequencies, more than " +
                               std::to_string(kMaxSpectrogramCells) +
                               " values: show a shorter span or lower the overlap");
    layout = l;
    return {};
}

Status compute_spectrogram(std::span<const float> samples, double rate, const SpectrogramParams& params,
                           Spectrogram& out) {
    SpectrogramLayout l;
    if (Status s = spectrogram_layout(samples.size(), rate, params, l); !s) return s;
    // Checked after the layout so parameter errors are reported first; one non-finite sample would
    // otherwise spoil every window containing it.
    const auto bad = std::find_if(samples.begin(), samples.end(), [](float v) { return !std::isfinite(v); });
    if (bad != samples.end())
        return Status::failure("Sample " + std::to_string(bad - samples.begin()) +
                               " of the series is not a finite number: no spectrogram");

    const std::size_t n = l.window;
    std::vector<double> taper(n);
    double taper_power = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        // Periodic Hann: the denominator is n, not n - 1, matching the header's formula.
        taper[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
        taper_power += taper[j] * taper[j];
    }
    const double scale = 1.0 / (rate * taper_power);

    Spectrogram s;
    s.layout = l;
    s.rate = rate;
    s.db.resize(l.frames * l.bins);
    s.frame_times.resize(l.frames);
    s.frequencies.resize(l.bins);
    for (std::size_t k = 0; k < l.bins; ++k)
        s.frequencies[k] = static_cast<double>(k) * rate / static_cast<double>(n);
    for (std::size_t f = 0; f < l.frames; ++f)
        s.frame_times[f] = (static_cast<double>(f * l.hop) + static_cast<double>(n - 1) / 2.0) / rate;

    const R2cPlan plan(n);
    // Ceiling division: 29 frames make one task, 300 make two.
    const std::size_t tasks = (l.frames + kFramesPerTask - 1) / kFramesPerTask;
    // Tasks write disjoint rows of s.db, so the result does not depend on the order in which tasks
    // run.
    parallel_for(tasks, [&](std::size_t task) {
        auto in = fftw_buffer<double>(n);
        auto spectrum = fftw_buffer<fftw_complex>(l.bins);
        const std::size_t last = std::min(l.frames, (task + 1) * kFramesPerTask);
        for (std::size_t f = task * kFramesPerTask; f < last; ++f) {
            const float* x = samples.data() + f * l.hop;
            double mean = 0.0;
            for (std::size_t j = 0; j < n; ++j) mean += x[j];
            mean /= static_cast<double>(n);
            for (std::size_t j = 0; j < n; ++j) in[j] = (x[j] - mean) * taper[j];
            plan.execute(in.get(), spectrum.get());
            float* row = s.db.data() + f * l.bins;
            for (std::size_t k = 0; k < l.bins; ++k) {
                // The 0 Hz bin, and the Nyquist bin of an even n, have no mirrored half and get
                // factor 1. For an odd n, 2k never equals n.
                const bool single = k == 0 || 2 * k == n;
                const double power = (single ? 1.0 : 2.0) * scale *
                                     (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
                // A bin of exactly zero power stores kZeroPowerDb instead of log10(0) = -infinity.
                row[k] = power > 0.0 ? static_cast<float>(10.0 * std::log10(power)) : kZeroPowerDb;
            }
        }
    });
    out = std::move(s);
    return {};
}

DbRange automatic_db_range(const Spectrogram& s, double low_fraction, float max_dynamic_db) {
    if (s.db.empty()) return {-0.5f, 0.5f};
    const float high = *std::max_element(s.db.begin(), s.db.end());
    // The low end from an even sample of at most kRangeSample values.
    const std::size_t stride = std::max<std::size_t>(1, s.db.size() / kRangeSample);
    std::vector<float> values;
    values.reserve(s.db.size() / stride + 1);
    for (std::size_t i = 0; i < s.db.size(); i += stride) values.push_back(s.db[i]);
    const double fraction = std::clamp(low_fraction, 0.0, 1.0);
    // Rank example: 1000 sampled values and fraction 0.02 give rank 19 (0.02 × 999 = 19.98,
    // truncated).
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    // nth_element only places the rank's value correctly; the rest stay partly unordered.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    const float low = std::max(values[rank], high - max_dynamic_db);
    // A spread under 1e-3 dB is widened to 1 dB centred on the top.
    if (!(high - low >= 1e-3f)) return {high - 0.5f, high + 0.5f};
    return {low, high};
}

}  // namespace kro
