#include "dsp/filter_formula.hpp"

#include "dsp/pane_filter.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

// The filter of one band over the trace without its mean: low 0 is a
// low-pass at `high`, high 0 a high-pass at `low`, else a band-pass.
std::string butter_formula(double low, double high, int order, bool zero_phase) {
    if (zero_phase)
        return printf_text("revers(butter(revers(butter((current-mean(current)),%f,%f,%d)),%f,%f,%d))", low, high,
                           order, low, high, order);
    return printf_text("butter((current-mean(current)),%f,%f,%d)", low, high, order);
}

}  // namespace

std::string filter_constructor_formula(double low, double high, int order, int type, bool zero_phase) {
    if (type == kLowPass) low = 0.0;
    if (type == kHighPass) high = 0.0;
    // Filtering one band after the other would pass only what both pass,
    // nothing at all for low < high: the band-reject adds the two bands.
    if (type == kBandReject)
        return butter_formula(0.0, low, order, zero_phase) + "+" + butter_formula(high, 0.0, order, zero_phase);
    return butter_formula(low, high, order, zero_phase);
}

}  // namespace kro
