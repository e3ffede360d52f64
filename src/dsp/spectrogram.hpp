#pragma once
// Spectrogram of a regularly sampled series: short-time Fourier transforms
// of overlapping windows.
//
// Each window of n samples has its mean removed and is tapered with the
// periodic Hann window w[j] = 0.5 - 0.5 cos(2 pi j / n); its one-sided
// power spectral density is
//
//   P[k] = c_k |Y[k]|^2 / (rate * sum_j w[j]^2),   Y[k] = sum_j y[j] e^(-i 2 pi j k / n)
//
// for bins k = 0 ... n/2 at k * rate / n Hz, with c_k = 1 at 0 Hz and at
// the Nyquist bin of an even n and 2 elsewhere. The density is in
// (sample units)^2 / Hz and obeys Parseval per window:
//
//   sum_k P[k] * rate / n = sum_j y[j]^2 / sum_j w[j]^2
//
// (the taper-weighted mean square of the demeaned window; for a stationary
// series, its variance). Values are stored as 10 log10(P) dB; a bin of no
// power holds kZeroPowerDb.

#include <cstddef>
#include <span>
#include <vector>

#include "core/status.hpp"

namespace kro {

struct SpectrogramParams {
    double window_seconds = 2.56;
    double overlap_percent = 90.0;  // 0 <= overlap < 100
};

// Largest result computed (frames x bins), about 256 MB of floats.
inline constexpr std::size_t kMaxSpectrogramCells = std::size_t{64} << 20;
inline constexpr std::size_t kMinSpectrogramWindow = 4;  // samples
inline constexpr double kMaxSpectrogramOverlap = 99.0;   // percent
inline constexpr float kZeroPowerDb = -300.0f;

// How a series of a given length is cut into windows.
struct SpectrogramLayout {
    std::size_t window = 0;  // samples per window
    std::size_t hop = 0;     // samples between window starts, at least 1
    std::size_t frames = 0;
    std::size_t bins = 0;    // window / 2 + 1
};

// The layout for `sample_count` samples at `rate` samples per second, or a
// message when the parameters cannot give one: non-finite or non-positive
// rate or window, an overlap outside 0 ... kMaxSpectrogramOverlap %, a
// window shorter than kMinSpectrogramWindow samples or longer than the
// series, more than kMaxSpectrogramCells values.
Status spectrogram_layout(std::size_t sample_count, double rate, const SpectrogramParams& params,
                          SpectrogramLayout& layout);

struct Spectrogram {
    SpectrogramLayout layout;
    double rate = 0.0;                // samples per second
    std::vector<float> db;            // frame-major: db[frame * bins + bin]
    std::vector<double> frame_times;  // the middle of each window, s after the first sample
    std::vector<double> frequencies;  // Hz of each bin

    std::size_t frames() const { return layout.frames; }
    std::size_t bins() const { return layout.bins; }
    float at(std::size_t frame, std::size_t bin) const { return db[frame * layout.bins + bin]; }
};

// The spectrogram of `samples`, or the layout's message; a series holding
// a NaN or an infinity is refused (naming the first such sample) rather
// than spreading it over its windows. Frames are computed in parallel with
// the same result as one at a time.
Status compute_spectrogram(std::span<const float> samples, double rate, const SpectrogramParams& params,
                           Spectrogram& out);

// A colour range for display: the largest value at the top and, at the
// bottom, the value below which `low_fraction` of the values lie, but no
// more than `max_dynamic_db` below the top (bins of no power, data gaps).
// An empty spectrogram or a flat one gives a range 1 dB wide.
struct DbRange {
    float low = 0.0f;
    float high = 0.0f;
};
DbRange automatic_db_range(const Spectrogram& s, double low_fraction = 0.02, float max_dynamic_db = 120.0f);

}  // namespace kro
