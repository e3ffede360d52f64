/*
 * Fills data sets. finite_extremes finds the finite extremes, and fill uses them to show a new
 * series whole.
 */
#include "dsp/workbench/data_set.hpp"

#include <algorithm>
#include <cmath>

namespace kro::workbench {

bool finite_extremes(const std::vector<double>& samples, double& maximum, double& minimum) {
    bool any = false;
    for (const double v : samples) {
        if (!std::isfinite(v)) continue;
        // The first finite value sets both extremes, so whatever the caller passed in is never
        // compared.
        maximum = any ? std::max(maximum, v) : v;
        minimum = any ? std::min(minimum, v) : v;
        any = true;
    }
    return any;
}

void fill(DataSet& set, std::vector<double> samples, double dx) {
    set.samples = std::move(samples);
    set.dx = dx;
    set.first = 0;
    // An empty series still gets last = 0.
    set.last = std::max(0, set.count() - 1);
    double hi = 0.0;
    double lo = 0.0;
    finite_extremes(set.samples, hi, lo);
    set.data_maximum = set.top = hi;
    set.data_minimum = set.bottom = lo;
}

}  // namespace kro::workbench
