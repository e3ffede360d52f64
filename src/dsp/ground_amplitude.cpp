/*
 * Ground amplitudes are worked out from a pane's measurement by one of two routes, by AFR or by
 * block calib. Both routes first check the period and hand converted traces (type
 * kFirstConversionCode or above) to from_converted_trace. The AFR route reads the response from
 * the first CALIBRATION location whose FAP text gives a non-empty table, and falls back to the
 * channel's AFR file. Unless wfd is set, it then divides by the FILELIST CALIB. block_calib_at
 * finds the value that the calib route takes as block_calib.
 */
#include "dsp/ground_amplitude.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "dsp/afr.hpp"
#include "dsp/calibration_sql.hpp"
#include "dsp/instruments.hpp"
#include "dsp/pane_filter.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {
namespace {

// FILELIST CALIB values that mean "no calibration".
constexpr double kNoCalibration = 32484.0;

void error_box(Messenger& messenger, const std::string& text, std::string_view caption) {
    messenger.message_box(text, caption, MessageIcon::Error, MessageButtons::Ok);
}

// NaN fails the first comparison and infinity fails the second; the period is inverted to 1/T
// later, so zero must not pass.
bool check_period(const AmplitudeMeasurement& m, Messenger& messenger) {
    if (m.period > 0.0 && std::isfinite(m.period)) return true;
    error_box(messenger, "The period of the measured wave must be positive.", "Error");
    return false;
}

GroundAmplitude from_converted_trace(const AmplitudeMeasurement& m) {
    GroundAmplitude g;
    double a = m.peak_to_peak / 1000.0;
    // P/1000 turns nanometres into micrometres; the normalize flag off gives r = -1, and a
    // non-positive response also leaves a undivided and magnification at -1. Example: P = 500, T =
    // 0.5, response 2 at 2 Hz gives a = 0.25, amplitude 0.125.
    const double r = m.normalize ? instrument_response(m.processed_type, 1.0 / m.period) : -1.0;
    if (r > 0.0) {
        a /= r;
        g.magnification = r;
    }
    g.amplitude = a / 2.0;
    g.period = m.period;
    g.time = m.t1;
    return g;
}

// printf of a format whose every argument is text.
template <typename... Texts>
std::string format_message(const char* format, const Texts&... texts) {
    // The first call only measures the text, and the second writes into a string of that size (the
    // +1 covers the terminator std::string keeps); a negative size from a format error gives an
    // empty string.
    const int size = std::snprintf(nullptr, 0, format, texts.c_str()...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, texts.c_str()...);
    return text;
}

}  // namespace

std::optional<GroundAmplitude> ground_amplitude_afr(const AmplitudeMeasurement& m, const QueryFirstText& query,
                                                    const std::string& afr_file, bool wfd, Messenger& messenger) {
    if (!check_period(m, messenger)) return std::nullopt;
    if (m.processed_type >= kFirstConversionCode) return from_converted_trace(m);

    const double f = 1.0 / m.period;
    std::optional<double> a;
    // Locations are tried in order: no row or an empty table moves on, but a failed query or
    // unparsable FAP text ends the measurement without trying later locations.
    for (std::string_view location : kCalibrationLocations) {
        std::optional<std::string> fap;
        const Status s = query(select_calibration_fap(m.sta, m.chan, std::trunc(m.t1), "", location), fap);
        if (!s) {
            error_box(messenger, s.message(), "Database error");
            return std::nullopt;
        }
        if (!fap) continue;
        AfrTable table;
        if (const Status parsed = parse_fap_text(*fap, table); !parsed) {
            error_box(messenger,
                      parsed.message() + " (CALIBRATION of channel '" + m.chan + "' station '" + m.sta + "')",
                      "Error");
            return std::nullopt;
        }
        if (table.empty()) continue;
        // The CALIBRATION table is read with afr_amplitude_or_zero and the AFR file below with
        // afr_amplitude_clamped, so the two sources are evaluated by different functions.
        a = m.peak_to_peak * afr_amplitude_or_zero(table, f);
        break;
    }
    if (!a) {
        std::error_code ec;
        // The error_code overload keeps is_regular_file from throwing; a filesystem error counts
        // as a missing file.
        if (afr_file.empty() || !std::filesystem::is_regular_file(afr_file, ec)) {
            error_box(messenger,
                      format_message("File not found %s with AFR for channel '%s' station '%s'", afr_file, m.chan,
                                     m.sta),
                      "Error");
            return std::nullopt;
        }
        AfrTable table;
        if (const Status read = read_afr_file(afr_file, table); !read) {
            error_box(messenger, read.message(), "Error");
            return std::nullopt;
        }
        a = m.peak_to_peak * afr_amplitude_clamped(table, f);
    }

    // The divisor stays 1 with wfd, without a FILELIST row, or when CALIB reads as the
    // no-calibration value or as zero, so it never divides by zero.
    double divisor = 1.0;
    if (!wfd) {
        std::optional<std::string> calib;
        const Status s = query(select_filelist_calib(m.sta, m.chan, m.t1), calib);
        if (!s) {
            error_box(messenger, s.message(), "Database error");
            return std::nullopt;
        }
        if (calib) {
            const double value = leading_double(*calib);
            if (value != kNoCalibration && value != 0.0) divisor = value;
        }
    }

    GroundAmplitude g;
    // Example: P = 200 counts and AFR value 0.5 give a = 100; with CALIB 2 the amplitude is 100 /
    // 2 / 2 = 25.
    g.amplitude = *a / divisor / 2.0;
    g.period = m.period;
    g.time = m.t1;
    return g;
}

std::optional<GroundAmplitude> ground_amplitude_calib(const AmplitudeMeasurement& m,
                                                      std::optional<double> block_calib, Messenger& messenger) {
    if (!check_period(m, messenger)) return std::nullopt;
    if (m.processed_type >= kFirstConversionCode) return from_converted_trace(m);
    // A block calib of -1 is refused like a missing block.
    if (!block_calib || *block_calib == -1.0) {
        error_box(messenger, format_message("No calib and calper for channel '%s' station '%s'", m.chan, m.sta),
                  "Error KRO");
        return std::nullopt;
    }
    GroundAmplitude g;
    // Example: T = 1 s, P = 1000, calib 0.2 gives 1 * 1000 * 0.2 / 1000 / 2 = 0.1.
    g.amplitude = m.period * m.peak_to_peak * *block_calib / 1000.0 / 2.0;
    g.period = m.period;
    g.time = m.t1;
    return g;
}

// A linear scan where the first match wins if spans overlap; with half-open spans a t equal to a
// block's end belongs to the next block.
std::optional<double> block_calib_at(const KRODataBlockArray& blocks, EpochTime t) {
    for (const KRODataBlock& b : blocks.blocks())
        if (t >= b.start && t < b.end()) return b.calib;
    return std::nullopt;
}

}  // namespace kro
