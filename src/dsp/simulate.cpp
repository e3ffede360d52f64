/*
 * Fetches the response a conversion code needs and converts a series with it.
 * fetch_conversion_response takes poles and zeros from CALIBRATION for PZ codes, or the channel's
 * AFR file for AFR codes. run_conversion converts in double precision and narrows to float.
 * simulate chains the two and reports failures through the messenger, returning nothing on any of
 * them.
 */
#include "dsp/simulate.hpp"

#include <cmath>
#include <filesystem>

#include "dsp/calibration_sql.hpp"
#include "dsp/conversion.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/finite_samples.hpp"

namespace kro {
namespace {

void error_box(Messenger& messenger, const std::string& text, std::string_view caption) {
    messenger.message_box(text, caption, MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace

std::optional<PolesZeros> fetch_recording_poles_zeros(const ConversionSources& sources, EpochTime t,
                                                      Messenger& messenger) {
    // The first location with a row decides: its text is parsed and returned, or its parse error
    // ends the search; only a failed query stops earlier.
    for (std::string_view location : kCalibrationLocations) {
        std::optional<std::string> text;
        const Status s = sources.query(
            select_calibration_sac(sources.sta, sources.chan, std::trunc(t), sources.database_kind, "", location),
            text);
        if (!s) {
            error_box(messenger, s.message(), "Database error");
            return std::nullopt;
        }
        if (!text) continue;
        PolesZeros pz;
        if (const Status parsed = parse_poles_zeros(*text, pz); !parsed) {
            error_box(messenger, parsed.message() + " (CALIBRATION of channel " + sources.chan + " station " +
                                     sources.sta + ")",
                      "");
            return std::nullopt;
        }
        return pz;
    }
    // Reached when no location has a row.
    error_box(messenger, "Error opening calibration table for channel " + sources.chan + "station " + sources.sta, "");
    return std::nullopt;
}

std::optional<ConversionResponse> fetch_conversion_response(int code, const ConversionSources& sources,
                                                            Messenger& messenger) {
    ConversionResponse response;
    response.code = code;
    if (is_pz_conversion(code)) {
        // The poles and zeros are looked up at the time of the span's start.
        auto pz = fetch_recording_poles_zeros(sources, sources.span_start, messenger);
        if (!pz) return std::nullopt;
        response.poles_zeros = std::move(*pz);
        return response;
    }
    if (is_afr_conversion(code)) {
        std::error_code ec;
        // A missing AFR file only beeps, without a message box; the error_code overload keeps the
        // check from throwing.
        if (sources.afr_file.empty() || !std::filesystem::is_regular_file(sources.afr_file, ec)) {
            messenger.beep();
            return std::nullopt;
        }
        if (const Status s = read_afr_file(sources.afr_file, response.afr); !s) {
            error_box(messenger, s.message(), "Error");
            return std::nullopt;
        }
        return response;
    }
    error_box(messenger, "Conversion code " + std::to_string(code) + " has no defined response.", "Error");
    return std::nullopt;
}

Status run_conversion(std::span<const float> series, double sps, const ConversionResponse& response,
                      std::vector<float>& out) {
    std::vector<double> converted;
    // Every code that is not a PZ code goes to convert_by_afr, so the response must come from
    // fetch_conversion_response with the same code.
    const Status s = is_pz_conversion(response.code)
                         ? convert_by_poles_zeros(series, sps, response.code, response.poles_zeros, converted)
                         : convert_by_afr(series, sps, response.code, response.afr, converted);
    if (!s) return s;
    std::vector<float> result = to_single_precision(converted);
    // out is assigned only after the check, so a failure leaves the caller's vector as it was.
    if (!all_finite<float>(result))
        return Status::failure("The converted values leave the single-precision range; the data stay unconverted.");
    out = std::move(result);
    return {};
}

std::optional<std::vector<float>> simulate(std::span<const float> series, double sps, int code,
                                           const ConversionSources& sources, Messenger& messenger) {
    const auto response = fetch_conversion_response(code, sources, messenger);
    if (!response) return std::nullopt;
    std::vector<float> out;
    if (const Status s = run_conversion(series, sps, *response, out); !s) {
        error_box(messenger, s.message(), "Error");
        return std::nullopt;
    }
    return out;
}

}  // namespace kro
