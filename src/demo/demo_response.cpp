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
    for (int i = 0; i <= 37; ++i) f.push_back(0.01 * std::pow(10.0, i / 10.0));
    f.back() = 50.0;
    return f;
}

std::string folder_with_slash(const std::string& folder) {
    std::string base = native_path(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

}  // namespace

std::string_view demo_poles_zeros() {
    return "ZEROS 3\n"
           "POLES 2\n"
           "-0.037020 0.037020\n"
           "-0.037020 -0.037020\n"
           "CONSTANT 6.0e8\n";
}

double demo_response_magnitude(double f) {
    const std::complex<double> s{0.0, kTwoPi * f};
    return std::abs(kConstant * s * s * s / ((s - kPole) * (s - std::conj(kPole))));
}

std::string demo_fap_text() {
    std::string text = "FAP demo broadband velocity sensor, um per count x CALIB\n";
    char row[96];
    for (double f : table_frequencies()) {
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
    for (const DemoStation& st : demo_stations())
        for (std::string_view chan : kDemoChannels)
            if (Status s = write_file_atomically(response + demo_afr_file_name(st.sta, chan), afr); !s) return s;
    calibration_path = folder_with_slash(data_folder) + std::string(kDemoFolder) + "/" +
                       std::string(kDemoCalibrationFile);
    return write_file_atomically(calibration_path, demo_calibration_function_text(), FolderPolicy::kCreate);
}

}  // namespace kro
