/*
 * Applies zoom, scroll and rubber-band steps to one data set's shown index range (first, last) and
 * value range (top, bottom). Every change passes through set_indices or set_values, which drop the
 * whole pair when an index leaves ±kMaxShownIndex or a value is not finite, so a failed step
 * leaves that range as it was. Value ranges scale and move about a centre; index ranges do the
 * same in long long arithmetic about a truncated integer middle. apply_range_command maps each
 * command to these steps, and is_range_command screens a raw id first.
 */
#include "dsp/workbench/view_range.hpp"

#include <algorithm>
#include <cmath>

namespace kro::workbench {

namespace {

// Checked on long long, before narrowing to int; the bound 2^30 fits in an int.
bool index_in_bounds(long long v) { return v >= -kMaxShownIndex && v <= kMaxShownIndex; }

void set_indices(DataSet& set, long long first, long long last) {
    // Both ends or neither, so a half-applied range never appears.
    if (!index_in_bounds(first) || !index_in_bounds(last)) return;
    set.first = static_cast<int>(first);
    set.last = static_cast<int>(last);
}

void set_values(DataSet& set, double top, double bottom) {
    // A NaN or infinite end leaves both values unchanged.
    if (!std::isfinite(top) || !std::isfinite(bottom)) return;
    set.top = top;
    set.bottom = bottom;
}

enum class Zoom { In, Out };
constexpr double kZoomFactor = 1.5;

double zoomed(double half_range, Zoom zoom) {
    return zoom == Zoom::In ? half_range / kZoomFactor : half_range * kZoomFactor;
}

// Value range about its centre; an expanded range that collapses is kept
// 0.2 high.
void scale_values(DataSet& set, Zoom zoom) {
    // Halves are added rather than halving the sum, so ends near the double limit do not overflow.
    // Example: top 10, bottom -2 give c = 5 + (-1) = 4 and h = 5 - (-1) = 6; zooming in gives h =
    // 4 (8 over 0), zooming out gives h = 9 (13 over -5).
    const double c = set.top / 2 + set.bottom / 2;
    const double h = zoomed(set.top / 2 - set.bottom / 2, zoom);
    double top = c + h;
    double bottom = c - h;
    // Reached when the range was already flat or h vanishes against c; spreading by 0.1 each way
    // keeps later zooms able to widen it.
    if (top == bottom) {
        top += 0.1;
        bottom -= 0.1;
    }
    set_values(set, top, bottom);
}

// Value range moved by an eighth of its height (direction +1 up, -1 down).
void shift_values(DataSet& set, int direction) {
    const double c = set.top / 2 + set.bottom / 2;
    const double h = set.top / 2 - set.bottom / 2;
    // A quarter of the half height is an eighth of the full height. Example: top 8, bottom 0,
    // direction +1: c = 4, h = 4, centre 5, new range 9 over 1.
    const double centre = c + direction * (h / 4);
    set_values(set, centre + h, centre - h);
}

// Integer division truncates toward zero: first 0, last 5 give mid 2 and half 2, so the range
// becomes 0..4.
long long mid(const DataSet& s) { return (static_cast<long long>(s.first) + s.last) / 2; }
long long half(const DataSet& s) { return (static_cast<long long>(s.last) - s.first) / 2; }

// Index range about its middle, the new half width truncated.
void scale_indices(DataSet& set, Zoom zoom) {
    const long long m = mid(set);
    // Example: first 0, last 100: m = 50, half 50; zooming in gives trunc(33.3) = 33, so 17..83;
    // zooming out gives 75, so -25..125. A half width of 1 zooms in to 0, collapsing the range to
    // one index.
    const double r = std::trunc(zoomed(static_cast<double>(half(set)), zoom));
    // Written as a negated comparison so a NaN result also returns.
    if (!(std::abs(r) <= kMaxShownIndex)) return;
    set_indices(set, m - static_cast<long long>(r), m + static_cast<long long>(r));
}

void scroll_indices(DataSet& set, int direction) {
    // The step is at least 1 so a range narrower than eight still moves. Example: first 0, last
    // 100: step 12, new middle 62, half 50, giving 12..112.
    const long long s = std::max(1LL, (static_cast<long long>(set.last) - set.first) / 8);
    const long long m = mid(set) + direction * s;
    const long long r = half(set);
    set_indices(set, m - r, m + r);
}

}  // namespace

bool is_range_command(int id) {
    // Any int converts to this enum; an id matching no case falls through to false.
    switch (static_cast<RangeCommand>(id)) {
        case RangeCommand::ExpandVertically: case RangeCommand::ContractVertically:
        case RangeCommand::ExpandHorizontally: case RangeCommand::ContractHorizontally:
        case RangeCommand::Expand: case RangeCommand::Contract: case RangeCommand::Scale:
        case RangeCommand::ShiftDown: case RangeCommand::ScrollUp: case RangeCommand::ScrollLeft:
        case RangeCommand::ScrollRight:
            return true;
    }
    return false;
}

void apply_range_command(RangeCommand command, DataSet& set) {
    switch (command) {
        case RangeCommand::ExpandVertically: scale_values(set, Zoom::In); break;
        case RangeCommand::ContractVertically: scale_values(set, Zoom::Out); break;
        case RangeCommand::ExpandHorizontally: scale_indices(set, Zoom::In); break;
        case RangeCommand::ContractHorizontally: scale_indices(set, Zoom::Out); break;
        case RangeCommand::Expand:
            scale_values(set, Zoom::In);
            scale_indices(set, Zoom::In);
            // Repairs what scale_indices may leave: first 0, last 1 give middle 0 and half 0, so
            // 0..0, and last becomes 1.
            if (set.first < 0) set.first = 0;
            if (set.last < 0 || set.last == set.first) set.last = set.first + 1;
            break;
        case RangeCommand::Contract:
            scale_values(set, Zoom::Out);
            scale_indices(set, Zoom::Out);
            break;
        case RangeCommand::Scale:
            // Fewer than two samples leaves the view as it is.
            if (set.count() < 2) break;
            set.first = 0;
            set.last = set.count() - 1;
            // When finite_extremes reports no finite sample, the value range stays while the index
            // range is still reset.
            if (double hi = 0, lo = 0; finite_extremes(set.samples, hi, lo)) set_values(set, hi, lo);
            break;
        // ShiftDown passes +1 and moves the values up; ScrollUp passes -1 and moves them down.
        case RangeCommand::ShiftDown: shift_values(set, 1); break;
        case RangeCommand::ScrollUp: shift_values(set, -1); break;
        case RangeCommand::ScrollLeft: scroll_indices(set, -1); break;
        case RangeCommand::ScrollRight: scroll_indices(set, 1); break;
    }
}

void apply_zoom_band(DataSet& set, double x0, double y0, double x1, double y1) {
    double top = std::max(y0, y1);
    double bottom = std::min(y0, y1);
    if (top == bottom) {
        top += 0.01;
        bottom -= 0.01;
    }
    // A dx that is not positive or not finite is taken as 1, so times map to indices one to one.
    const double dx = set.dx > 0 && std::isfinite(set.dx) ? set.dx : 1.0;
    // Adding 0.5 and truncating rounds non-negative indices to nearest: x 0.26 s with dx 0.1 gives
    // 2.6 + 0.5, truncated to 3.
    const double a = std::trunc(std::min(x0, x1) / dx + 0.5);
    const double b = std::trunc(std::max(x0, x1) / dx + 0.5);
    // One below the bound so the spread by one below still stays within ±kMaxShownIndex; NaN is
    // refused too.
    if (!(std::abs(a) <= kMaxShownIndex - 1) || !(std::abs(b) <= kMaxShownIndex - 1)) return;
    long long first = static_cast<long long>(a);
    long long last = static_cast<long long>(b);
    if (first == last) {
        --first;
        ++last;
    }
    // Values are set independently of indices: non-finite values are dropped while the indices are
    // still applied.
    set_values(set, top, bottom);
    set_indices(set, first, last);
}

}  // namespace kro::workbench
