/*
 * Builds the demo channels' response descriptions and magnitude calibration tables as text, and
 * writes them to disk. demo_response_magnitude evaluates a single pole-zero model (kConstant,
 * kPole), and both the FAP table and the AFR files sample it at the same table_frequencies.
 * calibration_text formats the shared depth and distance axes with a callback that supplies each
 * cell. The writers build paths with folder_with_slash and write through write_file_atomically,
 * stopping at the first failure.
 */
#include "demo/demo_response.hpp"

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/config.hpp"
#include "demo/demo_network.hpp"

namespace kro {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kConstant = 6.0e8;
const std::complex<double> kPole{-0.037020, 0.037020};

// Frequencies of the tables: 0.01 ... 50 Hz, ten a decade.
std::vector<double> table_frequencies() {
    std::vector<double> f;
    // Thirty-eight values. The last would be 0.01 * 10^3.7, about 50.1, so it is set to exactly 50
    // Hz.
    for (int i = 0; i <= 37; ++i) f.push_back(0.01 * std::pow(10.0, i / 10.0));
    f.back() = 50.0;
    return f;
}

std::string folder_with_slash(const std::string& folder) {
    std::string base = native_path(folder);
    // An empty folder stays empty, so the names appended later become relative paths.
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// The magnitude calibrations: depths (km) and distances (degrees) of the
// tables, and the surface-focus Q_mb, which falls by 0.1 a depth step
// below 15 km. Inside 5 degrees it is the demo's own regional branch:
// it gives the event's magnitude for the first P of the demo waveforms.
constexpr double kDepths[] = {0, 15, 50, 150, 600};
// One shift per row of kDepths, added to every distance of that row.
constexpr double kDepthShift[] = {0, 0, -0.1, -0.2, -0.3};
constexpr double kDistances[] = {0.05, 0.5, 1, 2, 3, 4, 5, 10, 20, 30, 40, 50, 60, 70, 80, 100};
constexpr double kSurfaceQmb[] = {1.9, 2.9, 3.4, 3.9, 4.4, 4.8, 5.0, 6.2, 6.0, 6.6, 6.7, 6.8, 6.9, 6.9, 7.0, 7.4};
// calibration_text indexes both tables with the same column, so their lengths must agree.
static_assert(std::size(kDistances) == std::size(kSurfaceQmb));

template <typename Q>
std::string calibration_text(std::string_view title, Q q) {
    // The title line ends with kDemoMark, which is_demo_text later looks for to tell the demo's
    // files from the installation's own.
    std::string text = std::string(title) + std::string(kDemoMark) + "\n# depths, km\n" + std::to_string(std::size(kDepths)) + "\n";
    char value[32];
    for (double d : kDepths) {
        std::snprintf(value, sizeof value, "%g ", d);
        text += value;
    }
    text += "\n# distances, degrees\n" + std::to_string(std::size(kDistances)) + "\n";
    for (double d : kDistances) {
        std::snprintf(value, sizeof value, "%g ", d);
        text += value;
    }
    text += "\n";
    for (std::size_t row = 0; row < std::size(kDepths); ++row) {
        for (std::size_t column = 0; column < std::size(kDistances); ++column) {
            // One row per depth and one column per distance. For example, row 2 (50 km) at column
            // 6 (5 degrees) of mb gives 5.0 - 0.1 = 4.90.
            std::snprintf(value, sizeof value, "%.2f ", q(row, column));
            text += value;
        }
        text += "\n";
    }
    return text;
}

// Whether the first line of `text` ends with the demo's mark.
bool is_demo_text(const std::string& text) {
    // When there is no newline, find returns npos and the whole text is checked.
    const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    return first.ends_with(kDemoMark);
}

}  // namespace

std::vector<DemoCalibrationFile> demo_magnitude_calibration_files() {
    const auto mb = [](std::size_t row, std::size_t column) { return kSurfaceQmb[column] + kDepthShift[row]; };
    return {
        {"mb.txt", calibration_text("Q(h, delta) of mb, log10(2A/T) of short-period P in um/s", mb)},
        {"mplp.txt", calibration_text("Q(h, delta) of MPLP, log10(A/T) of long-period readings in um/s",
                                      [](std::size_t, std::size_t column) {
                                          // MPLP does not depend on depth. At 1 degree it is 3.3;
                                          // at 0.05 degrees it is 1.66 * -1.301 + 3.3, about 1.14.
                                          return 1.66 * std::log10(kDistances[column]) + 3.3;
                                      })},
        {"mpsp.txt", calibration_text("Q(h, delta) of MPSP, log10(A/T) of short-period P in um/s",
                                      [&mb](std::size_t row, std::size_t column) {
                                          // Adds log10 2, about 0.301, so at 1 degree and the
                                          // surface MPSP is 3.70 against 3.40 for mb.
                                          return mb(row, column) + std::log10(2.0);
                                      })},
    };
}

Status write_demo_magnitude_calibrations(const std::string& program_folder, std::vector<std::string>& written,
                                         std::vector<std::string>& kept) {
    const std::string folder = folder_with_slash(program_folder);
    for (const DemoCalibrationFile& file : demo_magnitude_calibration_files()) {
        const std::string path = folder + std::string(file.name);
        std::error_code ec;
        // If the check itself errors, exists returns false and the file is written.
        if (std::filesystem::exists(path, ec)) {
            std::string present;
            if (Status s = read_whole_file(path, present); !s)
                return Status::failure("The calibration file " + path + " exists but could not be read: " + s.message());
            // A file without the demo mark belongs to the installation; it is left untouched and
            // listed in `kept`.
            if (!is_demo_text(present)) {
                kept.push_back(path);
                continue;
            }
        }
        // The first write failure returns at once. Files already written stay on disk and remain
        // listed in `written`.
        if (Status s = write_file_atomically(path, file.text); !s) return s;
        written.push_back(path);
    }
    return {};
}

std::string_view demo_poles_zeros() {
    return "ZEROS 3\n"
           "POLES 2\n"
           "-0.037020 0.037020\n"
           "-0.037020 -0.037020\n"
           "CONSTANT 6.0e8\n";
}

double demo_response_magnitude(double f) {
    const std::complex<double> s{0.0, kTwoPi * f};
    // H(s) = C s^3 / ((s - p)(s - p*)), with s = i 2 pi f. At 1 Hz, |s| is 6.283 and the
    // denominator is about 39.5, giving about 3.77e9 counts per m.
    return std::abs(kConstant * s * s * s / ((s - kPole) * (s - std::conj(kPole))));
}

std::string demo_fap_text() {
    std::string text = "FAP demo broadband velocity sensor, um per count x CALIB\n";
    char row[96];
    for (double f : table_frequencies()) {
        // 1e6 / |H| is micrometres per count. At 1 Hz that is about 2.65e-4, and times CALIB about
        // 7.0e-5. The phase column is always 0.
        std::snprintf(row, sizeof row, "%.5g %.6g 0\n", f, 1e6 / demo_response_magnitude(f) * kDemoCalib);
        text += row;
    }
    return text;
}

std::string demo_afr_file_text() {
    const std::vector<double> frequencies = table_frequencies();
    std::string text = std::to_string(frequencies.size()) + "\n";
    char row[96];
    for (double f : frequencies) {
        // 1e9 / |H| is nanometres per count. At 1 Hz this gives 0.265, the same value as
        // kDemoCalib.
        std::snprintf(row, sizeof row, "%.5g %.6g\n", f, 1e9 / demo_response_magnitude(f));
        text += row;
    }
    return text;
}

std::string demo_afr_file_name(std::string_view sta, std::string_view chan) {
    return "demo_" + std::string(sta) + "_" + std::string(chan) + ".afr";
}

std::string demo_calibration_function_text() {
    // Rows by depth, columns by distance; -1 where the body-wave
    // magnitude is not defined (nearer than 5 degrees).
    return "Q(h, delta) for short-period P amplitudes, A/T in um/s (KRO demo)\n"
           "# depths, km\n"
           "5\n0 15 50 150 600\n"
           "# distances, degrees\n"
           "11\n0 5 10 20 30 40 50 60 70 80 100\n"
           "-1 5.9 6.2 6.0 6.6 6.7 6.8 6.9 6.9 7.0 7.4\n"
           "-1 5.9 6.2 6.0 6.6 6.7 6.8 6.9 6.9 7.0 7.4\n"
           "-1 5.8 6.1 6.0 6.5 6.6 6.7 6.8 6.8 6.9 7.3\n"
           "-1 5.7 5.9 5.9 6.3 6.5 6.6 6.7 6.7 6.8 7.2\n"
           "-1 5.6 5.8 5.8 6.1 6.3 6.4 6.5 6.6 6.7 7.1\n";
}

Status write_demo_response_files(const std::string& working_folder, const std::string& data_folder,
                                 std::string& calibration_path) {
    const std::string response = folder_with_slash(working_folder) + "RESPONSE/";
    std::error_code ec;
    std::filesystem::create_directories(response, ec);
    if (ec) return Status::failure("The folder " + response + " could not be made: " + ec.message());
    const std::string afr = demo_afr_file_text();
    // Every channel gets identical AFR text, each under its own file name.
    for (const DemoStation& st : demo_stations())
        for (std::string_view chan : kDemoChannels)
            if (Status s = write_file_atomically(response + demo_afr_file_name(st.sta, chan), afr); !s) return s;
    calibration_path = folder_with_slash(data_folder) + std::string(kDemoFolder) + "/" +
                       std::string(kDemoCalibrationFile);
    // This write passes FolderPolicy::kCreate. The AFR writes above rely on the RESPONSE folder
    // made at the start instead.
    return write_file_atomically(calibration_path, demo_calibration_function_text(), FolderPolicy::kCreate);
}

}  // namespace kro
