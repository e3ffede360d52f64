#pragma once
// The response descriptions of the demo channels, in every form the
// workstation reads: the poles and zeros of CALIBRATION.SAC, the AFR table
// of CALIBRATION.FAP, the AFR files under RESPONSE/ and the calibration
// table of the magnitude computations (key FILE of section CALIBF).
//
// Every demo channel is a broadband velocity sensor with a 120 s corner,
// 6e8 counts per m/s above it (0.6 counts per nm/s): 0.265 nm of
// displacement per count at 1 s, the CALIB of its waveform files.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

// Poles and zeros of ground displacement in m to counts (SAC text).
std::string_view demo_poles_zeros();
// |H(f)|, counts per m of ground displacement at f Hz.
double demo_response_magnitude(double f);
// The CALIB of the demo's waveform files, nm per count at 1 s.
inline constexpr double kDemoCalib = 0.265;

// CALIBRATION.FAP: frequency, amplitude, phase rows from 0.01 to 50 Hz. The
// amplitude is micrometres of displacement per count times the files'
// CALIB, since the measurement by AFR divides by the CALIB of the file.
std::string demo_fap_text();
// The AFR file: a count and (frequency, nm of displacement per count) pairs,
// the conversion route's gain of counts to nanometres.
std::string demo_afr_file_text();
// The AFR file name of a channel (SITECHAN CALIBFILE), under RESPONSE/.
std::string demo_afr_file_name(std::string_view sta, std::string_view chan);
// A short-period body-wave calibration function Q(depth km, distance
// degrees) in the calibration-table (and travel-time curve) layout.
std::string demo_calibration_function_text();
inline constexpr std::string_view kDemoCalibrationFile = "calib.fun";

// The calibration functions of the magnitude buttons (mb.txt, mplp.txt,
// mpsp.txt of the program folder), in the same layout, from 0.05 degrees on
// so that the demo stations have values: Q_mb for log10(2A/T) of
// short-period P, Q_mpsp = Q_mb + log10 2 for log10(A/T) (the same
// magnitude from the same reading), and Q_mplp = 1.66 log10(distance) + 3.3
// for long-period readings (Ms). Their title lines end with kDemoMark.
struct DemoCalibrationFile {
    std::string_view name;
    std::string text;
};
std::vector<DemoCalibrationFile> demo_magnitude_calibration_files();

// Writes those files into `program_folder`, each when it is missing or is
// the demo's own (title ending with kDemoMark); a calibration of the
// installation is kept and named in `kept`. A file that exists but cannot
// be read, or cannot be written, is a failure.
Status write_demo_magnitude_calibrations(const std::string& program_folder, std::vector<std::string>& written,
                                         std::vector<std::string>& kept);

// Writes the AFR files of every demo channel into <working_folder>/RESPONSE
// (created when missing) and calib.fun into <data_folder>/demo; gives the
// path of calib.fun. Files that exist but cannot be written are failures.
Status write_demo_response_files(const std::string& working_folder, const std::string& data_folder,
                                 std::string& calibration_path);

}  // namespace kro
