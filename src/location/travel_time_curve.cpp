/*
 * Reads the text curve format into a TravelTimeCurve and evaluates it. NumberReader walks the text
 * line by line and hands out one count, then the numbers that count declares; the description set
 * by expect goes into each of its error messages. parse_curve_text drives it in the fixed order of
 * the format, checks the axes and calls compute_second_derivatives. travel_time then evaluates
 * each row's spline through bracket and row_value and interpolates linearly between two depth
 * rows.
 */
#include "location/travel_time_curve.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/atomic_file.hpp"

namespace kro {

namespace {

// Reads numbers and counts line by line, skipping comments and blank lines.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : text_(text) {}

    // Drops one raw line whatever it holds, so a blank line or one starting with '#' is still
    // taken as the title.
    void skip_line() { next_line(); }

    // Reads a count standing alone on its content line. The value must lie in 0..100000 and
    // nothing may follow it, so '12 3.5' is refused rather than read as a count followed by a
    // number.
    bool read_count(int& count, std::string& error) {
        std::string_view line;
        if (!next_content_line(line)) {
            error = "the file ends before " + what_;
            return false;
        }
        // The line holds a non-blank character, so the search cannot fail; from_chars does not
        // skip leading blanks itself.
        line.remove_prefix(line.find_first_not_of(" \t"));
        long value = 0;
        const char* end = line.data() + line.size();
        const auto [ptr, ec] = std::from_chars(line.data(), end, value);
        if (ec != std::errc() || value < 0 || value > 100000) {
            error = at() + "'" + std::string(line) + "' is not " + what_;
            return false;
        }
        // The text after the digits goes through pending_, which next_word leaves empty when
        // nothing follows.
        pending_ = std::string_view(ptr, static_cast<std::size_t>(end - ptr));
        if (next_word(pending_).data()) {
            error = at() + "unexpected text after " + what_;
            return false;
        }
        count = static_cast<int>(value);
        return true;
    }

    bool read_numbers(std::size_t count, std::vector<float>& out, std::string& error) {
        out.clear();
        // Each number takes a character and all but the last a separator:
        // a count the rest of the text cannot hold is refused before any
        // memory is taken for it.
        const std::size_t room = (pending_.size() + (text_.size() - std::min(position_, text_.size())) + 1) / 2;
        // With five characters left, as in '1 2 3', room is (5 + 1) / 2 = 3, so a count of 3
        // passes and a count of 4 is refused. position_ can lie one past the text after the last
        // line, hence the min.
        if (count > room) {
            error = at() + "the file declares " + std::to_string(count) + " " + what_ + " but the rest of it holds " +
                    "at most " + std::to_string(room) + " numbers";
            return false;
        }
        out.reserve(count);
        std::string_view line = pending_;
        pending_ = {};
        // Words come from the current line until it runs out, then from the next content line, so
        // the numbers may wrap over any number of lines.
        while (out.size() < count) {
            std::string_view word = next_word(line);
            if (!word.data()) {
                if (!next_content_line(line)) {
                    error = "the file ends after " + std::to_string(out.size()) + " of " + std::to_string(count) +
                            " " + what_;
                    return false;
                }
                continue;
            }
            // from_chars does not accept a leading '+', so '+3' is read as 3.
            if (!word.empty() && word.front() == '+') word.remove_prefix(1);
            float value = 0.0f;
            const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
            // An out-of-range result passes this first test so that the next test reports it as
            // not finite. Any character left unread, as in '1.5x', makes the word no number.
            if ((ec != std::errc() && ec != std::errc::result_out_of_range) || ptr != word.data() + word.size()) {
                error = at() + "'" + std::string(word) + "' is not a number";
                return false;
            }
            // Keeping magnitudes within kCurveNumberLimit keeps the products of the spline within
            // float range.
            if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kCurveNumberLimit) {
                error = at() + "'" + std::string(word) + "' is not a finite number within +-" +
                        std::to_string(static_cast<long long>(kCurveNumberLimit));
                return false;
            }
            out.push_back(value);
        }
        // Only the rest of the line holding the last number is checked; a surplus there means the
        // declared count was too small.
        if (next_word(line).data()) {
            error = at() + "more numbers than the " + std::to_string(count) + " " + what_;
            return false;
        }
        return true;
    }

    void expect(std::string what) { what_ = std::move(what); }

private:
    std::string at() const { return "line " + std::to_string(line_number_) + ": "; }

    // Counts the line and moves past its '\n'. Cutting at '#' drops a comment, and cutting at '\r'
    // drops the carriage return of a CRLF ending. Returns false only at the end of the text.
    bool next_line(std::string_view* line = nullptr) {
        if (position_ >= text_.size()) return false;
        auto end = text_.find('\n', position_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view l = text_.substr(position_, end - position_);
        position_ = end + 1;
        ++line_number_;
        if (const auto cut = l.find_first_of("#\r"); cut != std::string_view::npos) l = l.substr(0, cut);
        if (line) *line = l;
        return true;
    }

    // Skips lines that hold only blanks, tabs or a comment.
    bool next_content_line(std::string_view& line) {
        while (next_line(&line))
            if (line.find_first_not_of(" \t") != std::string_view::npos) return true;
        return false;
    }

    // The next word of `line` (consumed); a null view when there is none.
    static std::string_view next_word(std::string_view& line) {
        const auto begin = line.find_first_not_of(" \t");
        if (begin == std::string_view::npos) {
            // A word that is found is never empty, so a null data() alone means there is no word.
            line = {};
            return {};
        }
        auto end = line.find_first_of(" \t", begin);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(begin, end - begin);
        line.remove_prefix(end);
        return word;
    }

    std::string_view text_;
    // Offset of the next unread line; after the last line it can be text_.size() + 1.
    std::size_t position_ = 0;
    int line_number_ = 0;
    // What is left on the line of the last count, where read_numbers begins.
    std::string_view pending_;
    // What is being read, set by expect and named in every error message.
    std::string what_;
};

bool all_finite(const std::vector<float>& v) {
    for (const float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

bool strictly_ascending(const std::vector<float>& v) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i] > v[i - 1])) return false;
    return true;
}

// Solves the tridiagonal system of a natural cubic spline for one row. A forward sweep keeps
// elimination factors in y2 and reduced right-hand sides in u, then a backward pass turns them
// into second derivatives. A missing value resets both to 0, so each run of present points becomes
// a natural spline of its own, with 0 at both of its ends.
void prepare_row(const float* x, const float* y, float* y2, int n, std::vector<float>& u) {
    u.assign(static_cast<std::size_t>(n), 0.0f);
    y2[0] = 0.0f;
    // Only interior points are swept; the two ends keep 0, the natural boundary.
    for (int i = 1; i < n - 1; ++i) {
        if (y[i - 1] == kMissingTime || y[i] == kMissingTime || y[i + 1] == kMissingTime) {
            y2[i] = 0.0f;
            u[static_cast<std::size_t>(i)] = 0.0f;
            continue;
        }
        // sig is where x[i] lies between its neighbours: for x = 0, 10, 30 at i = 1 it is 10 / 30
        // = 1/3.
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        float ui = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        ui = (6.0f * ui / (x[i + 1] - x[i - 1]) - sig * u[static_cast<std::size_t>(i - 1)]) / p;
        u[static_cast<std::size_t>(i)] = ui;
    }
    y2[n - 1] = 0.0f;
    // Where y[k+1] is missing the value is forced to 0. At the first point of a run y2 and u are
    // both 0 from the sweep, so the product gives 0 there too.
    for (int k = n - 2; k >= 1; --k) {
        if (y[k] == kMissingTime || y[k + 1] == kMissingTime) y2[k] = 0.0f;
        else y2[k] = y2[k] * y2[k + 1] + u[static_cast<std::size_t>(k)];
    }
}

// Lower index of the interval of `axis` that holds `value` (value inside the axis).
int bracket(const std::vector<float>& axis, double value) {
    // Returns lo with axis[lo] <= value < axis[lo+1]. The last value goes into the last interval:
    // for axis 0, 10, 20 both 10 and 20 give 1.
    int lo = 0;
    int hi = static_cast<int>(axis.size()) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (axis[static_cast<std::size_t>(mid)] > value) hi = mid;
        else lo = mid;
    }
    return lo;
}

// Evaluates the spline of one depth row between distances klo and klo+1. a and b weight the two
// ends linearly (distances 10 and 20 at 12 give a = 0.8, b = 0.2), and the cubic terms add the
// curvature.
double row_value(const TravelTimeCurve& c, int row, int klo, double distance) {
    const int khi = klo + 1;
    const std::size_t base = static_cast<std::size_t>(row) * c.distances.size();
    const float ylo = c.times[base + static_cast<std::size_t>(klo)];
    const float yhi = c.times[base + static_cast<std::size_t>(khi)];
    if (ylo == kMissingTime || yhi == kMissingTime) return -1.0;
    double h = c.distances[static_cast<std::size_t>(khi)] - c.distances[static_cast<std::size_t>(klo)];
    // Guards the divisions against two equal distances.
    if (h == 0.0) h = 1e-7;
    const double a = (c.distances[static_cast<std::size_t>(khi)] - distance) / h;
    const double b = (distance - c.distances[static_cast<std::size_t>(klo)]) / h;
    const double y2lo = c.second_derivatives[base + static_cast<std::size_t>(klo)];
    const double y2hi = c.second_derivatives[base + static_cast<std::size_t>(khi)];
    return a * ylo + b * yhi + ((a * a * a - a) * y2lo + (b * b * b - b) * y2hi) * h * h / 6.0;
}

}  // namespace

// Expects times to hold depth_count x distance_count values. With fewer than two distances every
// second derivative stays 0.
void compute_second_derivatives(TravelTimeCurve& c) {
    const int n = c.distance_count();
    c.second_derivatives.assign(c.times.size(), 0.0f);
    if (n < 2) return;
    // One scratch buffer serves every row.
    std::vector<float> work;
    for (int row = 0; row < c.depth_count(); ++row) {
        const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(n);
        prepare_row(c.distances.data(), c.times.data() + base, c.second_derivatives.data() + base, n, work);
    }
}

// Fills a local curve and moves it into curve only on success, so a failure leaves curve
// unavailable. The phase name, copied in first, survives the move.
Status parse_curve_text(std::string_view text, TravelTimeCurve& curve) {
    curve.available = false;
    NumberReader reader(text);
    reader.skip_line();
    std::string error;
    int depth_count = 0;
    int distance_count = 0;
    TravelTimeCurve read;
    read.phase_name = curve.phase_name;
    reader.expect("the number of depths");
    if (!reader.read_count(depth_count, error)) return Status::failure(error);
    reader.expect("depths");
    if (!reader.read_numbers(static_cast<std::size_t>(depth_count), read.depths, error)) return Status::failure(error);
    reader.expect("the number of distances");
    if (!reader.read_count(distance_count, error)) return Status::failure(error);
    reader.expect("distances");
    if (!reader.read_numbers(static_cast<std::size_t>(distance_count), read.distances, error))
        return Status::failure(error);
    reader.expect("values");
    // Up to 100000 x 100000 cells; the room check in read_numbers refuses a product the text
    // cannot hold before memory is reserved.
    const auto cells = static_cast<std::size_t>(depth_count) * static_cast<std::size_t>(distance_count);
    if (!reader.read_numbers(cells, read.times, error)) return Status::failure(error);
    // The axis sizes are checked only after every number has been read, so a file that is cut
    // short reports its end first.
    if (depth_count < 2 || distance_count < 2)
        return Status::failure("a table needs at least two depths and two distances");
    if (!strictly_ascending(read.depths)) return Status::failure("the depths do not ascend");
    if (!strictly_ascending(read.distances)) return Status::failure("the distances do not ascend");
    compute_second_derivatives(read);
    // A float spline overflows to infinity where neighbouring values change steeply over a short
    // distance; such a table is refused.
    if (!all_finite(read.second_derivatives))
        return Status::failure("the values change too steeply between neighbouring distances for the spline");
    read.available = true;
    curve = std::move(read);
    return {};
}

Status read_curve_file(const std::string& path, TravelTimeCurve& curve) {
    curve.available = false;
    std::string text;
    if (Status s = read_whole_file(path, text); !s) return s;
    // A read failure is returned as it is; a parse failure gets the path in front.
    if (Status s = parse_curve_text(text, curve); !s) return Status::failure("'" + path + "': " + s.message());
    return {};
}

double travel_time(const TravelTimeCurve& c, double depth_km, double distance_deg) {
    if (!c.available || c.depths.size() < 2 || c.distances.size() < 2) return -1.0;
    // The negated comparisons turn away NaN as well as points outside the table.
    if (!(distance_deg >= c.distances.front() && distance_deg <= c.distances.back())) return -1.0;
    if (!(depth_km >= c.depths.front() && depth_km <= c.depths.back())) return -1.0;
    const int lo = bracket(c.depths, depth_km);
    const int hi = lo + 1;
    const int klo = bracket(c.distances, distance_deg);
    const double t_lo = row_value(c, lo, klo, distance_deg);
    const double t_hi = row_value(c, hi, klo, distance_deg);
    if (t_lo < 0.0 || t_hi < 0.0) return -1.0;
    const double z_lo = c.depths[static_cast<std::size_t>(lo)];
    const double z_hi = c.depths[static_cast<std::size_t>(hi)];
    // Depths 0 and 33 km with times 100 s and 97 s give, at 10 km, 100 + 10 * (-3) / 33 ≈ 99.09 s.
    return t_lo + (depth_km - z_lo) * (t_hi - t_lo) / (z_hi - z_lo);
}

}  // namespace kro
