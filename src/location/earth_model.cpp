/*
 * Parses layered Earth model text into an EarthModel and finds model files by name in a folder.
 * read_tvel_model and read_nd_model each run one ModelText over the text: each line is split into
 * words, a lone region name is recorded (only in .nd text), any other line becomes a point, and
 * after the last line find_boundaries sets the radius and the Moho, core-mantle and inner-core
 * depths. Points are gathered in a local model that is moved into the caller's only when every
 * check passes. read_earth_model_file picks the reader by extension after reading the whole file,
 * and load_earth_model turns a bare name into a path in the models folder, trying .tvel before
 * .nd.
 */
#include "location/earth_model.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "core/atomic_file.hpp"
#include "core/config.hpp"

namespace kro {

namespace {

constexpr double kCentreBelow = 6000.0;  // km: the last depth lies deeper
constexpr double kMohoVp = 7.6;          // km/s

// The columns of a point line: what they hold, their unit and largest value.
struct Column {
    const char* what;
    const char* unit;
    double highest;
};
// Indexed by the word's position on a point line; `highest` bounds the absolute value in
// column_value, and Qp and Qs are checked but never stored.
constexpr std::array<Column, 6> kColumns{{{"depth", " km", 10000.0},
                                          {"Vp", " km/s", 50.0},
                                          {"Vs", " km/s", 50.0},
                                          {"density", " g/cm3", 50.0},
                                          {"Qp", "", 1e9},
                                          {"Qs", "", 1e9}}};
// Depth, Vp and Vs must be given; a missing density stays 0 because add_point zero-fills its
// values.
constexpr std::size_t kFewestColumns = 3;

// Also the index into names_ and kBoundaryWhat, so the three must stay in the same order.
enum Boundary { kMoho, kCmb, kIcb };
constexpr std::array<const char*, 3> kBoundaryWhat{"the Moho", "the core-mantle boundary",
                                                   "the inner-core boundary"};

// A name line of an .nd file: where it stands and the index of the point
// below it.
struct NameLine {
    int line = 0;
    std::size_t below = 0;
};

std::string at_line(int line) { return "line " + std::to_string(line) + ": "; }

// Words longer than 24 characters are cut to 24 and end in "...", so a long run of garbage keeps
// the message short.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShown = 24;
    if (word.size() > kShown) return "'" + std::string(word.substr(0, kShown)) + "...'";
    return "'" + std::string(word) + "'";
}

std::string km(double value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars gives the shortest text that reads back the same value (35.0 becomes "35"); if it
    // fails, only " km" is left.
    return std::string(buffer.data(), ec == std::errc() ? end : buffer.data()) + " km";
}

// Only the characters of `a` are lowered, so `b` must already be lower-case ASCII, as every
// literal passed here is.
bool iequals_ascii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
}

std::optional<Boundary> boundary_named(std::string_view word) {
    if (iequals_ascii(word, "mantle") || iequals_ascii(word, "moho")) return kMoho;
    if (iequals_ascii(word, "outer-core") || iequals_ascii(word, "cmb")) return kCmb;
    if (iequals_ascii(word, "inner-core") || iequals_ascii(word, "icb")) return kIcb;
    return std::nullopt;
}

// The words of a line, one more than a point line may hold at most.
struct Words {
    // Holds up to 7 words, one more than the 6 columns, so a line with 9 words reports a count of
    // 7 and add_point refuses it without splitting further.
    std::array<std::string_view, kColumns.size() + 1> word;
    std::size_t count = 0;
};

Words words_of(std::string_view line) {
    constexpr std::string_view kBlank = " \t\r\v\f";
    Words words;
    std::size_t begin = line.find_first_not_of(kBlank);
    while (begin != std::string_view::npos && words.count < words.word.size()) {
        // find_first_of returns npos for the last word, so min clamps it to the line's end.
        const std::size_t end = std::min(line.find_first_of(kBlank, begin), line.size());
        words.word[words.count++] = line.substr(begin, end - begin);
        begin = line.find_first_not_of(kBlank, end);
    }
    return words;
}

// The value of column `c` in `word`, or why it cannot be used.
std::optional<std::string> column_value(std::string_view word, std::size_t c, double& value) {
    const Column& column = kColumns[c];
    std::string_view digits = word;
    // from_chars does not take a leading '+', so one is removed here; "+-5" still fails as not a
    // number.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // A trailing character, as in "7.6x", leaves ptr short of the end; an out-of-range value
    // parses fully and is reported by the next check instead.
    if (digits.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::string(column.what) + " " + quoted(word) + " is not a number";
    if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > column.highest)
        return std::string(column.what) + " " + quoted(word) + " is not a finite number within +-" +
               std::to_string(static_cast<long long>(column.highest)) + column.unit;
    // Applies to every column, Qp and Qs included; -0 compares equal to 0 and passes.
    if (value < 0.0) return std::string(column.what) + " " + quoted(word) + column.unit + " is negative";
    if (c == 1 && value == 0.0) return "Vp is 0 (only Vs may be 0, in a fluid)";
    return std::nullopt;
}

// The index of the second point of the first discontinuity at or after
// `from` whose points `above` and `below` satisfy `is`; points.size() when
// there is none.
template <class Test>
std::size_t find_discontinuity(const std::vector<ModelPoint>& points, std::size_t from, Test is) {
    // Starts at no less than 1 because each test compares point i with point i-1.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < points.size(); ++i)
        if (points[i].depth == points[i - 1].depth && is(points[i - 1], points[i])) return i;
    return points.size();
}

bool solid_over_fluid(const ModelPoint& above, const ModelPoint& below) { return above.vs > 0.0 && below.vs == 0.0; }
bool fluid_over_solid(const ModelPoint& above, const ModelPoint& below) { return above.vs == 0.0 && below.vs > 0.0; }

// The Moho from the velocities above the point `cmb` (see EarthModel).
double moho_from_velocities(const std::vector<ModelPoint>& points, std::size_t cmb) {
    for (std::size_t i = 0; i < cmb; ++i)
        if (points[i].vp >= kMohoVp)
            return i > 0 && points[i].depth == points[i - 1].depth ? points[i].depth
                                                                    : std::numeric_limits<double>::quiet_NaN();
    return std::numeric_limits<double>::quiet_NaN();
}

class ModelText {
public:
    ModelText(std::string_view text, int header_lines, bool named)
        : text_(text), header_lines_(header_lines), named_(named) {}

    Status read(std::string name, EarthModel& model) {
        EarthModel read;
        // Filled apart from `model`, so any refused line leaves the caller's model as it was.
        read.name = std::move(name);
        for (std::string_view line; next_line(line);) {
            // line_ is raised by next_line first, so with 2 header lines the first two lines are
            // skipped.
            if (line_ <= header_lines_) continue;
            if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            const Words words = words_of(line);
            if (words.count == 0) continue;
            // Only a single word can be a name; in .tvel text, or for an unknown word, it reaches
            // add_point and is refused as too few columns.
            if (named_ && words.count == 1) {
                if (const auto boundary = boundary_named(words.word[0])) {
                    if (Status s = add_name(*boundary, words.word[0], read.points); !s) return s;
                    continue;
                }
            }
            if (Status s = add_point(words, read.points); !s) return s;
        }
        if (read.points.empty())
            return Status::failure(at_line(line_ + 1) + "the model ends before its first depth");
        if (Status s = find_boundaries(read); !s) return s;
        model = std::move(read);
        return {};
    }

private:
    bool next_line(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        const std::size_t end = std::min(text_.find('\n', position_), text_.size());
        line = text_.substr(position_, end - position_);
        // Past a final '\n', position_ reaches the text's size and reading stops without an empty
        // extra line; without that newline it moves one past the size.
        position_ = end + 1;
        ++line_;
        return true;
    }

    Status add_name(Boundary boundary, std::string_view word, const std::vector<ModelPoint>& points) {
        const std::string at = at_line(line_);
        if (points.empty()) return Status::failure(at + quoted(word) + " stands above the first depth");
        if (const auto& first = names_[boundary])
            return Status::failure(at + std::string(kBoundaryWhat[boundary]) + " is named again (first on line " +
                                   std::to_string(first->line) + ")");
        // `below` is the index the next point will get, checked in find_boundaries to repeat the
        // depth of the point before it.
        names_[boundary] = NameLine{line_, points.size()};
        return {};
    }

    Status add_point(const Words& words, std::vector<ModelPoint>& points) {
        const std::string at = at_line(line_);
        // More than 6 words shows up as a count of 7 from words_of.
        if (words.count < kFewestColumns || words.count > kColumns.size())
            return Status::failure(at + "expected depth, Vp, Vs and density (km, km/s, km/s, g/cm3)" +
                                   (named_ ? " or a region's name (mantle, outer-core, inner-core)" : ""));
        std::array<double, kColumns.size()> values{};
        for (std::size_t c = 0; c < words.count; ++c)
            if (const auto error = column_value(words.word[c], c, values[c])) return Status::failure(at + *error);
        const ModelPoint point{values[0], values[1], values[2], values[3]};
        if (points.empty() && point.depth != 0.0)
            return Status::failure(at + "the first depth is " + km(point.depth) + ", not 0 (the surface)");
        if (!points.empty()) {
            const double above = points.back().depth;
            if (point.depth < above)
                return Status::failure(at + "depth " + km(point.depth) + " lies above the depth " + km(above) +
                                       " of line " + std::to_string(lines_.back()));
            // A depth may repeat once to mark a discontinuity; a third point at the same depth is
            // refused.
            if (points.size() >= 2 && point.depth == above && points[points.size() - 2].depth == above)
                return Status::failure(at + "depth " + km(point.depth) +
                                       " is given a third time (a discontinuity gives it twice)");
        }
        points.push_back(point);
        // Kept parallel to points so later messages can name the line a point came from.
        lines_.push_back(line_);
        return {};
    }

    Status find_boundaries(EarthModel& model) const {
        const std::vector<ModelPoint>& points = model.points;
        const std::string at_last = at_line(lines_.back());
        model.radius = points.back().depth;
        // Negated comparison so that any value not above 6000 km, whatever it is, is refused.
        if (!(model.radius > kCentreBelow))
            return Status::failure(at_last + "the last depth " + km(model.radius) +
                                   " is not the centre (deeper than " + km(kCentreBelow) + ")");
        for (std::size_t b = 0; b < names_.size(); ++b) {
            const auto& name = names_[b];
            // A name on the last line has no point below it; otherwise the point below must repeat
            // the depth above the name.
            if (name && (name->below >= points.size() || points[name->below].depth != points[name->below - 1].depth))
                return Status::failure(at_line(name->line) + std::string(kBoundaryWhat[b]) +
                                       " is not named at a discontinuity (the depth " +
                                       km(points[name->below - 1].depth) + " above it is not given again below it)");
        }
        // A named outer-core wins over the velocities; otherwise the first solid-over-fluid
        // discontinuity from index 1 is used.
        const std::size_t cmb = names_[kCmb] ? names_[kCmb]->below : find_discontinuity(points, 1, solid_over_fluid);
        if (cmb >= points.size())
            return Status::failure(at_last + "the model has no core-mantle boundary (no discontinuity below which " +
                                   "Vs is 0" + (named_ ? " and no 'outer-core' line)" : ")"));
        model.cmb = points[cmb].depth;
        model.moho = names_[kMoho] ? points[names_[kMoho]->below].depth : moho_from_velocities(points, cmb);
        // Only a named Moho is compared, since an unnamed one may be NaN and would fail the
        // comparison.
        if (names_[kMoho] && !(model.moho < model.cmb))
            return Status::failure(at_line(names_[kMoho]->line) + "the Moho lies at or below the core-mantle boundary");
        if (names_[kIcb]) {
            model.icb = points[names_[kIcb]->below].depth;
            if (!(model.icb > model.cmb))
                return Status::failure(at_line(names_[kIcb]->line) +
                                       "the inner-core boundary lies at or above the core-mantle boundary");
        } else {
            // The search starts below the core-mantle boundary's point so that it cannot find the
            // boundary itself.
            const std::size_t icb = find_discontinuity(points, cmb + 1, fluid_over_solid);
            model.icb = icb < points.size() ? points[icb].depth : std::numeric_limits<double>::quiet_NaN();
        }
        return {};
    }

    // A view only: the text passed to read_tvel_model or read_nd_model must outlive this parser.
    std::string_view text_;
    int header_lines_ = 0;
    bool named_ = false;
    std::size_t position_ = 0;
    int line_ = 0;
    std::vector<int> lines_;  // the line of each point
    // Indexed by Boundary; empty until add_name records the boundary's line.
    std::array<std::optional<NameLine>, 3> names_;
};

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool is_model_name(std::string_view name) {
    // ASCII only, so a name cannot hold '/', '.' or a space and always maps to one file inside the
    // folder.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool is_model_file(const std::filesystem::path& path) {
    std::error_code error;
    // Errors are swallowed: a path that cannot be inspected counts as no model file.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

Status read_tvel_model(std::string_view text, std::string name, EarthModel& model) {
    return ModelText(text, 2, false).read(std::move(name), model);
}

Status read_nd_model(std::string_view text, std::string name, EarthModel& model) {
    return ModelText(text, 0, true).read(std::move(name), model);
}

Status read_earth_model_file(const std::string& path, EarthModel& model) {
    // Suffix matching is case-sensitive, so "PREM.ND" is refused.
    const bool tvel = ends_with(path, ".tvel");
    if (!tvel && !ends_with(path, ".nd"))
        return Status::failure("Cannot read the Earth model '" + path + "': the name ends neither in .tvel nor in .nd");
    std::string text;
    if (Status s = read_whole_file(path, text, kMaxEarthModelBytes); !s)
        return Status::failure("Cannot read the Earth model '" + path + "': " + s.message());
    // The stem drops the folder and the extension: "models/prem.nd" gives "prem".
    std::string name = std::filesystem::path(path).stem().string();
    Status s = tvel ? read_tvel_model(text, std::move(name), model) : read_nd_model(text, std::move(name), model);
    if (!s) return Status::failure("Earth model '" + path + "', " + s.message());
    return {};
}

std::string earth_model_folder(const std::string& program_folder) {
    std::string folder = native_path(program_folder);
    // An empty program folder yields the relative "models" rather than "/models".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "models";
}

std::vector<std::string> earth_model_names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A failure to open or advance the folder stops the loop quietly, returning the names found so
    // far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        const std::string extension = path.extension().string();
        const std::string stem = path.stem().string();
        if ((extension == ".tvel" || extension == ".nd") && is_model_name(stem) && is_model_file(path))
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    // A model stored as both .tvel and .nd shows its name once after sorting.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

Status load_earth_model(const std::string& folder, const std::string& name, EarthModel& model) {
    // Any of these marks the argument as a path, read as given without the folder.
    if (name.find('/') != std::string::npos || ends_with(name, ".tvel") || ends_with(name, ".nd"))
        return read_earth_model_file(name, model);
    if (!is_model_name(name))
        return Status::failure("'" + name + "' is not an Earth model's name (letters, digits, '_' and '-')");
    // .tvel is tried first, so it is used when both files exist.
    for (const char* extension : {".tvel", ".nd"}) {
        const std::string path = folder + "/" + name + extension;
        if (is_model_file(path)) return read_earth_model_file(path, model);
    }
    std::string known;
    // Lists the folder's valid model names, comma-separated, to help the user choose one.
    for (const std::string& n : earth_model_names(folder)) known += (known.empty() ? "" : ", ") + n;
    return Status::failure("No Earth model '" + name + "' in '" + folder + "' (" +
                           (known.empty() ? std::string("it holds none") : "it holds " + known) + ")");
}

}  // namespace kro
