/*
 * Designs Butterworth filters as up to ten second-order sections and runs them over float buffers.
 * `design` checks the cut-offs and takes the prototype poles. It builds analog sections in powers
 * of s for the type, scales them to the pre-warped cut-off or applies the band transformation, and
 * maps every section to z with the bilinear transform. `apply_sections` then runs the cascade
 * forward, and optionally backward, while `taper` shapes the buffer ends.
 */
#include "dsp/butterworth.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dsp/text_numbers.hpp"

namespace kro {
namespace {

using Complex = std::complex<double>;

// Pi as the prototype and band transformations use it: the single-precision
// value, and its single-precision double.
constexpr float kPiSingle = 3.1415927f;
constexpr float kTwoPiSingle = kPiSingle * 2.0f;
// 2 pi for the pre-warping and for the cut-off scaling.
constexpr double kTwoPiWarp = 6.283185307179586;
constexpr double kTwoPiScale = 6.2831853;

struct Prototype {
    bool has_single_pole = false;  // the real pole -1 of an odd order
    std::vector<Complex> pairs;    // one pole of each conjugate pair
};

// Pole k lies on the unit circle at angle pi((2k+1)/(2n) + 1/2), between pi/2 and pi. For n = 2, k
// = 0 gives 3pi/4, the pole (-0.707, 0.707). Only one pole of each conjugate pair is kept, since a
// section with real coefficients carries both.
Prototype prototype_poles(int n) {
    Prototype p;
    p.has_single_pole = n % 2 == 1;
    for (int k = 0; k < n / 2; ++k) {
        const double theta = static_cast<double>(kPiSingle) * ((2.0 * k + 1.0) / (2.0 * n) + 0.5);
        p.pairs.emplace_back(std::cos(theta), std::sin(theta));
    }
    return p;
}

// Returns tan(pi f ts) / (2 pi); times 2 pi in scale_cutoff it becomes tan(pi f ts), the analog
// frequency that s = (1 - z^-1)/(1 + z^-1) maps to f. For f = 5 Hz at ts = 0.01 s, that is
// tan(0.157) = 0.158, stored as 0.0252.
double warp(double f, double ts) {
    const double g = f * ts / 2.0;
    return std::tan(g * kTwoPiWarp * 2.0 / 2.0) * 2.0 / 2.0 / kTwoPiWarp;
}

// Square root as magnitude^(1/2) at half the argument.
Complex complex_sqrt(Complex z) { return std::polar(std::sqrt(std::abs(z)), std::arg(z) / 2.0); }

Biquad section(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad s;
    s.b0 = static_cast<float>(b0);
    s.b1 = static_cast<float>(b1);
    s.b2 = static_cast<float>(b2);
    s.a0 = static_cast<float>(a0);
    s.a1 = static_cast<float>(a1);
    s.a2 = static_cast<float>(a2);
    return s;
}

// Replaces s by s / (2 pi frequency), moving the prototype cut-off from 1 to the given value;
// constant terms stay, so only the first and second powers are divided.
void scale_cutoff(FilterSections& f, double frequency) {
    const double s = kTwoPiScale * frequency;
    for (int i = 0; i < f.count; ++i) {
        Biquad& q = f.section[i];
        q.b1 = static_cast<float>(q.b1 / s);
        q.b2 = static_cast<float>(q.b2 / (s * s));
        q.a1 = static_cast<float>(q.a1 / s);
        q.a2 = static_cast<float>(q.a2 / (s * s));
    }
}

// Substitutes s = (1 - z^-1)/(1 + z^-1) into b0 + b1 s + b2 s^2 over a0 + a1 s + a2 s^2 and
// multiplies through by (1 + z^-1)^2. Dividing by d = a0 + a1 + a2 makes the new a0 exactly 1,
// which run_cascade relies on since it never reads a0.
void bilinear(FilterSections& f) {
    for (int i = 0; i < f.count; ++i) {
        Biquad& q = f.section[i];
        const double a0 = q.a0, a1 = q.a1, a2 = q.a2, b0 = q.b0, b1 = q.b1, b2 = q.b2;
        const double d = a0 + a1 + a2;
        q = section((b2 + b1 + b0) / d, 2.0 * (b0 - b2) / d, (b2 - b1 + b0) / d, 1.0, 2.0 * (a0 - a2) / d,
                    (a2 - a1 + a0) / d);
    }
}

void add(FilterSections& f, const Biquad& s) { f.section[f.count++] = s; }

// The two poles a band transformation makes of one prototype pole p (or of
// 1/p for the band-reject): roots of s^2 - B p s + A.
void band_poles(Complex p, float A, float B, Complex& p1, Complex& p2) {
    const Complex bp = static_cast<double>(B) * p;
    const Complex c = complex_sqrt(bp * bp - 4.0 * static_cast<double>(A));
    p1 = 0.5 * (bp + c);
    p2 = 0.5 * (bp - c);
}

// A cut-off within single-precision rounding of a limit (the filter record
// keeps 49.95 Hz as 49.9500008) counts as on it.
constexpr double kLimitSlack = 1e-6;

// One cut-off against the limits of the design; `zero_allowed` for the
// lower edge of a band.
Status check_cutoff(const char* which, double f, double ts, bool zero_allowed) {
    const double rate = 1.0 / ts;
    const double nyquist = rate / 2.0;
    if (!std::isfinite(f)) return Status::failure(printf_text("The %s cut-off is not a finite number of Hz.", which));
    if (f >= nyquist)
        return Status::failure(printf_text("The %s cut-off %g Hz does not lie below the Nyquist frequency of the "
                                           "data (%g Hz).",
                                           which, f, nyquist));
    // At ts = 0.01 s the Nyquist frequency is 50 Hz, the highest cut-off 49.95 Hz and the lowest
    // 0.05 Hz.
    if (f > highest_cutoff(ts) * (1.0 + kLimitSlack))
        return Status::failure(printf_text("The %s cut-off %g Hz lies above %g Hz, the highest a filter can hold at "
                                           "%g samples per second (1/2000 of the rate below the Nyquist frequency).",
                                           which, f, highest_cutoff(ts), rate));
    // Zero is accepted before the lower limit is tested, and only for the lower edge of a band; a
    // NaN has already failed the finiteness test.
    if (f == 0.0 && zero_allowed) return {};
    if (f < lowest_cutoff(ts) * (1.0 - kLimitSlack))
        return Status::failure(printf_text("The %s cut-off %g Hz lies below %g Hz, the lowest a filter can hold at "
                                           "%g samples per second (1/2000 of the rate)%s.",
                                           which, f, lowest_cutoff(ts), rate,
                                           zero_allowed ? "; 0 opens the band down to 0 Hz" : ""));
    return {};
}

bool all_finite(const FilterSections& f) {
    for (int i = 0; i < f.count; ++i) {
        const Biquad& q = f.section[static_cast<std::size_t>(i)];
        for (float c : {q.b0, q.b1, q.b2, q.a0, q.a1, q.a2})
            if (!std::isfinite(c)) return false;
    }
    return true;
}

}  // namespace

Status check_cutoffs(std::string_view type, double fl, double fh, double ts) {
    if (!(ts > 0.0) || !std::isfinite(ts) || !std::isfinite(1.0 / ts))
        return Status::failure("A filter needs a finite, positive sampling rate.");
    const bool band = type == "BP" || type == "BR";
    if (!band && type != "LP" && type != "HP")
        return Status::failure("Unknown filter type \"" + std::string(type) + "\" (BP, LP, BR or HP).");
    // LP never checks fl and HP never checks fh, so the unused cut-off may hold any value.
    if (type != "LP")
        if (Status s = check_cutoff("lower", fl, ts, band); !s) return s;
    if (type != "HP")
        if (Status s = check_cutoff("upper", fh, ts, false); !s) return s;
    if (band && fl > fh)
        return Status::failure(printf_text("The lower cut-off %g Hz lies above the upper one (%g Hz).", fl, fh));
    return {};
}

FilterSections design(int order, std::string_view type, double fl, double fh, double ts) {
    FilterSections f;
    if (order < kMinFilterOrder || order > kMaxFilterOrder) return f;
    if (!check_cutoffs(type, fl, fh, ts)) return f;
    const Prototype proto = prototype_poles(order);
    const double single_re = -1.0;

    if (type == "LP") {
        const double fhw = warp(fh, ts);
        // LP sections are 1/(1 + s) for the real pole and 1/(|p|^2 - 2 Re(p) s + s^2) per pair,
        // before scaling to the warped upper cut-off.
        if (proto.has_single_pole) add(f, section(1, 0, 0, -single_re, 1, 0));
        for (const Complex& p : proto.pairs) add(f, section(1, 0, 0, std::norm(p), -2.0 * p.real(), 1));
        scale_cutoff(f, fhw);
    } else if (type == "HP") {
        const double flw = warp(fl, ts);
        // HP is the LP prototype with s replaced by 1/s: s/(1 + s) and s^2/(1 - 2 Re(p) s + |p|^2
        // s^2), scaled to the warped lower cut-off.
        if (proto.has_single_pole) add(f, section(0, 1, 0, 1, -single_re, 0));
        for (const Complex& p : proto.pairs) add(f, section(0, 0, 1, 1, -2.0 * p.real(), std::norm(p)));
        scale_cutoff(f, flw);
    } else if (type == "BP" || type == "BR") {
        const double flw = warp(fl, ts);
        const double fhw = warp(fh, ts);
        const double two_pi = kTwoPiSingle;
        // A is the product of the two warped edges in rad/s and B their difference. The
        // transformation s -> (s^2 + A)/(B s) turns each pair pole into two sections and the real
        // pole into one, so order n yields n sections.
        const float A = static_cast<float>(two_pi * two_pi * flw * fhw);
        const float B = static_cast<float>(two_pi * (fhw - flw));
        const bool pass = type == "BP";
        if (proto.has_single_pole) {
            if (pass)
                add(f, section(0, B, 0, A, -static_cast<double>(B) * single_re, 1));
            else
                add(f, section(A, 0, 1, -static_cast<double>(A) * single_re, B, -single_re));
        }
        for (const Complex& p : proto.pairs) {
            Complex p1, p2;
            // The band-reject transforms 1/p, a pole of the reciprocal prototype, where the
            // band-pass transforms p itself.
            band_poles(pass ? p : 1.0 / p, A, B, p1, p2);
            for (const Complex& q : {p1, p2}) {
                if (pass)
                    add(f, section(0, B, 0, std::norm(q), -2.0 * q.real(), 1));
                else
                    add(f, section(A, 0, 1, std::norm(q), -2.0 * q.real(), 1));
            }
        }
    } else {
        return f;
    }
    bilinear(f);
    // Float rounding can still leave an infinite or NaN coefficient; an empty set (count 0) is
    // then returned, as for refused arguments.
    if (!all_finite(f)) return {};
    return f;
}

namespace {

void run_cascade(float* x, std::ptrdiff_t n, std::ptrdiff_t stride, const FilterSections& f) {
    struct State {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<State, kMaxSections> st{};
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        float v = x[i * stride];
        for (int k = 0; k < f.count; ++k) {
            const Biquad& q = f.section[k];
            State& s = st[k];
            const float y = q.b0 * v + q.b1 * s.x1 + q.b2 * s.x2 - (q.a1 * s.y1 + q.a2 * s.y2);
            s.x2 = s.x1;
            s.x1 = v;
            s.y2 = s.y1;
            s.y1 = y;
            v = y;
        }
        x[i * stride] = v;
    }
}

}  // namespace

void apply_sections(std::span<float> x, const FilterSections& sections, bool zero_phase) {
    if (x.empty() || sections.count == 0) return;
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    run_cascade(x.data(), n, 1, sections);
    // The backward pass starts at the last sample with fresh states, so its phase lag mirrors the
    // forward one and cancels it while the magnitude response is squared.
    if (zero_phase) run_cascade(x.data() + (n - 1), n, -1, sections);
}

void taper(std::span<float> x, int percent) {
    const auto n = static_cast<long long>(x.size());
    // For N = 1000 and 5 percent, m = 50 and step = pi/100: sample 0 is multiplied by 0, sample 49
    // by sin(0.49 pi), sample 950 by 1 and sample 999 by sin(pi/100). A negative percent changes
    // nothing, and above 50 percent the two ranges overlap and those samples are scaled twice.
    const long long m = std::min(n * percent / 100, n);
    if (m <= 0) return;
    const double step = (M_PI / 2.0) / static_cast<double>(m);
    for (long long j = 0; j < m; ++j) {
        float& v = x[static_cast<std::size_t>(j)];
        v = static_cast<float>(v * std::sin(step * static_cast<double>(j)));
    }
    for (long long i = n - m; i < n; ++i) {
        float& v = x[static_cast<std::size_t>(i)];
        v = static_cast<float>(v * std::sin(step * static_cast<double>(n - i)));
    }
}

}  // namespace kro
