/*
 * Plans and writes a folder of travel-time curve files together with the phaselist that pairs each
 * phase with its curve file. axis_values turns a FROM/TO/STEP range into axis points.
 * plan_table_set checks the request, the folder, the phaselist, the curve names and any files
 * already there, without writing anything. write_table_set plans, computes the first arrival of
 * every phase at every point through the PhaseArrivals callback, plans again, and then writes each
 * curve atomically and the phaselist last.
 */
#include "location/travel_time_table_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "location/travel_time_curve.hpp"
#include "phases/phase_names.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// The file that pairs each phase with its curve; no curve may take this name.
constexpr const char* kPhaseListFile = "phaselist";

// The shortest text that reads back as the same double; "nan" only if 32 characters cannot hold
// it.
std::string number_text(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

// Space, tab, newline and every other ASCII control character, plus DEL.
bool is_blank_or_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

// The pairs of the built-in table, without the marks that follow them.
std::vector<std::pair<std::string, std::string>> built_in_pairs() {
    const PhaseNameTable table;
    const int count = table.phase_count() - static_cast<int>(phase_marks_without_curve().size());
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < count; ++i) pairs.emplace_back(table.phase_name(i), table.curve_name(i));
    return pairs;
}

// The curve name `pairs` gives `phase` (its last pair, as PhaseNameTable
// reads them); empty when none.
std::string curve_of(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& phase) {
    // Searching from the end lets a later pair override an earlier pair for the same phase.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->first == phase) return it->second;
    return {};
}

Status check_request(const TableSetRequest& request) {
    if (request.phases.empty()) return Status::failure("No phase was asked for");
    const auto& marks = phase_marks_without_curve();
    for (std::size_t i = 0; i < request.phases.size(); ++i) {
        const std::string& phase = request.phases[i];
        if (phase.empty()) return Status::failure("A phase name is empty");
        // The phaselist holds one 'phase curve' pair per line, so a blank or a line break in a
        // name would split its entry.
        if (std::any_of(phase.begin(), phase.end(), is_blank_or_control))
            return Status::failure("The phase name '" + phase + "' holds a blank or a control character");
        if (std::find(marks.begin(), marks.end(), phase) != marks.end())
            return Status::failure("'" + phase + "' is a mark of the pick list, not a phase with a curve");
        // Each name is compared only with those before it, so the second of two equal names is the
        // one reported.
        if (std::find(request.phases.begin(), request.phases.begin() + static_cast<std::ptrdiff_t>(i), phase) !=
            request.phases.begin() + static_cast<std::ptrdiff_t>(i))
            return Status::failure("The phase " + phase + " is asked for twice");
    }
    for (const auto* axis : {&request.depths, &request.distances}) {
        if (axis->size() < 2) return Status::failure("A table needs at least two depths and two distances");
        for (std::size_t i = 1; i < axis->size(); ++i)
            if (!(static_cast<float>((*axis)[i]) > static_cast<float>((*axis)[i - 1])))
                return Status::failure("The depths and distances must ascend");
        // The ends suffice: a NaN anywhere fails the ascent test, and an infinity can only sit at
        // an end of an ascending axis.
        if (!std::isfinite(axis->front()) || !std::isfinite(axis->back()))
            return Status::failure("The depths and distances must be finite");
    }
    // Computed in 64 bits so the product cannot overflow before the comparison.
    const auto values = static_cast<std::int64_t>(request.phases.size()) *
                        static_cast<std::int64_t>(request.depths.size()) *
                        static_cast<std::int64_t>(request.distances.size());
    if (values > kMaxTableSetValues)
        return Status::failure("The set would hold " + std::to_string(values) +
                               " values (phases x depths x distances); at most " + std::to_string(kMaxTableSetValues) +
                               " are made at once");
    return {};
}

// Whether the entry at `path` may be written over; `text` receives the
// content of a file that is there (empty when there is none).
Status check_replaceable(const std::string& path, bool& exists, std::string& text) {
    std::error_code ec;
    // symlink_status does not follow a link, so the link itself is seen and refused as no regular
    // file.
    const fs::file_status st = fs::symlink_status(path, ec);
    // An absent entry is settled before ec is looked at; an entry that cannot be examined counts
    // as present and is refused.
    exists = st.type() != fs::file_type::not_found;
    text.clear();
    if (!exists) return {};
    if (ec) return Status::failure("\"" + path + "\" cannot be examined, so it is not written over: " + ec.message());
    if (!fs::is_regular_file(st))
        return Status::failure("\"" + path +
                               "\" is no regular file (a folder, a link or a device), so it is not written over");
    // The content goes back to the caller, which checks that the file is of the expected kind
    // before writing over it.
    if (Status s = read_whole_file(path, text); !s)
        return Status::failure("\"" + path + "\" exists but cannot be read, so it is not written over: " + s.message());
    return {};
}

// Trailing slashes are dropped, except for a lone '/'. The folder must be an existing directory or
// a new one whose parent exists, so at most one level is created.
Status plan_folder(std::string folder, TableSetPlan& plan) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return Status::failure("No output folder was given");
    plan.folder = folder;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    // symlink_status also finds a dangling link, which is_directory reports as absent.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found)
        return Status::failure("\"" + folder + "\" exists and is not a folder");
    fs::path parent = fs::path(folder).parent_path();
    // A bare name such as 'out' has an empty parent, which means the current directory.
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ec))
        return Status::failure("The folder \"" + parent.string() + "\" that is to hold \"" + folder +
                               "\" does not exist");
    plan.create_folder = true;
    return {};
}

// With no phaselist the built-in pairs are the start. An existing list must parse without a single
// problem, or it is left alone.
Status plan_phase_list(const std::string& path, std::vector<std::pair<std::string, std::string>>& pairs) {
    bool exists = false;
    std::string text;
    if (Status s = check_replaceable(path, exists, text); !s) return s;
    if (!exists) {
        pairs = built_in_pairs();
        return {};
    }
    std::vector<std::string> problems;
    pairs = parse_phase_list(text, problems);
    if (!problems.empty()) return Status::failure("\"" + path + "\": " + problems.front() + "; it is not written over");
    return {};
}

// For P the title reads 'P travel times (s) of the model M: the first arrival (P or p) at each
// point, ...'. A curve of one name gets no parentheses.
std::string title_line(const std::string& model, const std::string& phase) {
    const std::vector<std::string> phases = phases_of_curve(phase);
    std::string which;
    for (std::size_t i = 1; i < phases.size(); ++i) which += (i == 1 ? " (" + phase : "") + " or " + phases[i];
    if (!which.empty()) which += ")";
    std::string title = phase + " travel times (s) of the model " + model + ": the first arrival" + which +
                        " at each point, -1 where the phase has none";
    // Control characters, such as a newline in the model name, become '?', so the title stays the
    // single line the reader skips.
    for (char& c : title)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return title;
}

// Ten numbers to a line; the last line ends wherever the values do.
void append_numbers(std::string& text, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += number_text(values[i]);
        text += (i % 10 == 9 || i + 1 == values.size()) ? '\n' : ' ';
    }
}

// Three decimals; a missing point is written as -1, which the reader takes as kMissingTime.
std::string time_text(float time) {
    if (time == kMissingTime) return "-1";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(time));
    return text;
}

// Writes the layout parse_curve_text reads: title, count and depths, count and distances, then the
// rows. The '#' lines are comments to the reader.
std::string curve_text(const TableSetRequest& request, std::size_t phase, const std::vector<float>& times) {
    std::string text = title_line(request.model_name, request.phases[phase]) + "\n";
    text += "# number of source depths, then the depths in km\n" + std::to_string(request.depths.size()) + "\n";
    append_numbers(text, request.depths);
    text += "# number of distances, then the distances in degrees\n" + std::to_string(request.distances.size()) + "\n";
    append_numbers(text, request.distances);
    text += "# travel times (s), one row of distances per depth\n";
    const std::size_t columns = request.distances.size();
    for (std::size_t row = 0; row < request.depths.size(); ++row) {
        text += "# depth " + number_text(request.depths[row]) + " km\n";
        for (std::size_t column = 0; column < columns; ++column) {
            text += time_text(times[row * columns + column]);
            text += (column % 10 == 9 || column + 1 == columns) ? '\n' : ' ';
        }
    }
    return text;
}

std::string where(const std::string& phase, double depth, double distance) {
    return phase + " at " + number_text(depth) + " km depth and " + number_text(distance) + " degrees";
}

// The first arrival of every phase at every point, phase by phase, each
// depth by depth as the curve files hold them.
Status compute(const TableSetRequest& request, const PhaseArrivals& arrivals, Progress* progress,
               std::vector<std::vector<float>>& times) {
    // Every cell starts missing. The outer loop runs over depths so progress can be reported and
    // stopped depth by depth; one arrival buffer serves every phase at every point.
    const std::size_t rows = request.depths.size();
    const std::size_t columns = request.distances.size();
    times.assign(request.phases.size(), std::vector<float>(rows * columns, kMissingTime));
    std::vector<Arrival> found;
    for (std::size_t row = 0; row < rows; ++row) {
        const double depth = request.depths[row];
        // A progress object that returns false stops the work before any file is touched.
        if (progress && !progress->step(static_cast<std::int64_t>(row), static_cast<std::int64_t>(rows),
                                        "depth " + number_text(depth) + " km"))
            return Status::failure("Stopped at " + number_text(depth) + " km depth; nothing was written");
        for (std::size_t column = 0; column < columns; ++column) {
            const double distance = request.distances[column];
            for (std::size_t p = 0; p < request.phases.size(); ++p) {
                const std::string& phase = request.phases[p];
                found.clear();
                if (Status s = arrivals(depth, distance, phase, found); !s)
                    return Status::failure(where(phase, depth, distance) + ": " + s.message() +
                                           "; nothing was written");
                for (const Arrival& a : found) {
                    // A time must be finite, not negative and within kCurveNumberLimit, so the
                    // written file reads back and no time is confused with the -1 of a missing
                    // point.
                    if (!(std::isfinite(a.time) && a.time >= 0.0 && a.time <= kCurveNumberLimit))
                        return Status::failure(where(phase, depth, distance) + ": the travel time " +
                                               number_text(a.time) +
                                               " s is no time a curve can hold; nothing was written");
                    float& cell = times[p][row * columns + column];
                    const auto t = static_cast<float>(a.time);
                    // Of several arrivals, as on a triplication, the earliest is kept: the first
                    // arrival that the title promises.
                    if (cell == kMissingTime || t < cell) cell = t;
                }
            }
        }
    }
    // Reports all depths done.
    if (progress) progress->step(static_cast<std::int64_t>(rows), static_cast<std::int64_t>(rows), {});
    return {};
}

}  // namespace

// Checks a FROM/TO/STEP range against the bounds low and high and lists its points. The point
// count is tested on the double quotient, before any conversion to int or any allocation.
Status axis_values(const AxisRange& range, double low, double high, std::vector<double>& values) {
    values.clear();
    const auto [from, to, step] = range;
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        return Status::failure("FROM, TO and STEP must be finite numbers");
    if (step < kMinAxisStep) return Status::failure("STEP must be at least " + number_text(kMinAxisStep));
    if (!(to > from)) return Status::failure("TO must lie above FROM (a table needs at least two points)");
    if (from < low || to > high)
        return Status::failure("The range must lie within " + number_text(low) + " to " + number_text(high));
    const double steps = (to - from) / step;
    if (steps + 1.0 > kMaxAxisPoints)
        return Status::failure("The range holds more than " + std::to_string(kMaxAxisPoints) + " points");
    // The tolerance accepts a quotient a little off a whole number: 0 to 0.3 by 0.1 gives
    // 2.9999999999999996, which counts as 3 steps.
    const double whole = std::round(steps);
    if (std::fabs(steps - whole) > 1e-6 * std::max(1.0, whole))
        return Status::failure("TO - FROM must be a whole number of steps");
    const auto count = static_cast<int>(whole) + 1;
    values.reserve(static_cast<std::size_t>(count));
    // Each inner point is rounded to six decimals, so 0 + 3 * 0.1 gives 0.3 rather than
    // 0.30000000000000004, and the last point is TO exactly. From 0 to 1 by 0.25 gives 0, 0.25,
    // 0.5, 0.75 and 1.
    for (int i = 0; i + 1 < count; ++i) values.push_back(std::round((from + i * step) * 1e6) / 1e6);
    values.push_back(to);
    return {};
}

// Decides, without writing, the folder, the phaselist to write and one curve file per phase asked
// for. It refuses whatever would write over something other than a curve file of the same phase.
Status plan_table_set(const std::string& folder, const TableSetRequest& request, TableSetPlan& plan) {
    plan = {};
    if (Status s = check_request(request); !s) return s;
    if (Status s = plan_folder(folder, plan); !s) return s;
    const std::string base = plan.folder + "/";
    if (plan.create_folder)
        plan.phase_list = built_in_pairs();
    else if (Status s = plan_phase_list(base + kPhaseListFile, plan.phase_list); !s)
        return s;

    const auto built_in = built_in_pairs();
    std::vector<std::pair<std::string, std::string>> added;
    for (const std::string& phase : request.phases) {
        // A phase keeps the curve the phaselist gives it. Otherwise it takes its built-in curve
        // name, or its own name if it has none, and gets a new pair.
        std::string curve = curve_of(plan.phase_list, phase);
        if (curve.empty()) {
            curve = curve_of(built_in, phase);
            if (curve.empty()) curve = phase;
            added.emplace_back(phase, curve);
        }
        // The name must be a plain curve file name and not the phaselist's, so no curve can
        // replace the list.
        if (!is_curve_file_name(curve) || curve == kPhaseListFile)
            return Status::failure("The phase " + phase + " would have the curve file \"" + curve +
                                   "\", which is no plain file name of a curve");
        plan.curve_names.push_back(curve);
    }
    // New pairs are added after the loop; the requested names are distinct, so none of them is
    // looked up again.
    plan.phase_list.insert(plan.phase_list.end(), added.begin(), added.end());

    for (std::size_t i = 0; i < request.phases.size(); ++i) {
        const std::string& curve = plan.curve_names[i];
        // A curve file the phaselist also gives to another phase is refused, because writing it
        // would change that phase's travel times too.
        for (const auto& [phase, other] : plan.phase_list)
            if (other == curve && phase != request.phases[i])
                return Status::failure("The curve file \"" + curve + "\" of " + request.phases[i] +
                                       " is also the curve of " + phase + " in the phaselist; it is not written over");
        // A folder still to be made holds no files to check.
        if (plan.create_folder) continue;
        bool exists = false;
        std::string text;
        const std::string path = base + curve;
        if (Status s = check_replaceable(path, exists, text); !s) return s;
        TravelTimeCurve existing;
        // An existing file is replaced only if it already parses as a curve file.
        if (exists)
            if (Status s = parse_curve_text(text, existing); !s)
                return Status::failure("\"" + path + "\" is no travel-time curve file (" + s.message() +
                                       "), so it is not written over");
    }
    return {};
}

Status write_table_set(const std::string& folder, const TableSetRequest& request, const PhaseArrivals& arrivals,
                       Progress* progress, TableSetPlan* written) {
    TableSetPlan plan;
    if (Status s = plan_table_set(folder, request, plan); !s) return s;
    std::vector<std::vector<float>> times;
    if (Status s = compute(request, arrivals, progress, times); !s) return s;
    // The second plan repeats every check against the folder as it stands after the computation,
    // which may take long; this plan is the one used for writing.
    if (Status s = plan_table_set(folder, request, plan); !s)
        return Status::failure(s.message() + "; nothing was written");
    if (plan.create_folder) {
        std::error_code ec;
        // create_directory also returns false when the folder already exists, for example when it
        // appeared in the meantime; then the writing goes on.
        if (!fs::create_directory(plan.folder, ec) && !fs::is_directory(plan.folder))
            return Status::failure("The folder \"" + plan.folder + "\" cannot be created: " + ec.message());
    }
    const std::string base = plan.folder + "/";
    // Curves go first, each replaced atomically, and the phaselist last, so a failure leaves the
    // list as it was and the message says how many curves were written.
    for (std::size_t p = 0; p < request.phases.size(); ++p) {
        if (Status s = write_file_atomically(base + plan.curve_names[p], curve_text(request, p, times[p])); !s)
            return Status::failure("The curve of " + request.phases[p] + " was not written (" + std::to_string(p) +
                                   " of " + std::to_string(request.phases.size()) +
                                   " curves were, the phaselist was not): " + s.message());
    }
    std::string list;
    // One 'phase curve' pair per line, the form that check_request keeps intact by refusing blanks
    // in names.
    for (const auto& [phase, curve] : plan.phase_list) list += phase + " " + curve + "\n";
    if (Status s = write_file_atomically(base + kPhaseListFile, list); !s)
        return Status::failure("The phaselist was not written (the curve files were): " + s.message());
    if (written) *written = std::move(plan);
    return {};
}

// The P and S curves each carry a second name, which title_line names after the first; every other
// curve carries only its own name.
std::vector<std::string> phases_of_curve(const std::string& phase) {
    if (phase == "P") return {"P", "p"};
    if (phase == "S") return {"S", "s"};
    return {phase};
}

}  // namespace kro
