#pragma once
// Station metadata of other data centres: SAC poles-and-zeros files and
// FDSN StationXML. Each channel becomes its coordinates and its response
// as poles and zeros of ground displacement in metres to counts, the form
// the instrument conversions read from the SAC column of CALIBRATION.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "core/time.hpp"
#include "dsp/poles_zeros.hpp"

namespace kro {

class Connection;

struct ChannelMetadata {
    std::string network, station, location, channel;
    std::optional<double> latitude, longitude;  // degrees
    std::optional<double> elevation;            // metres
    std::optional<double> depth;                // metres below the surface
    std::optional<double> sample_rate;          // samples per second
    std::optional<EpochTime> start, end;        // validity of the response
    PolesZeros response;                        // displacement in m to counts
    // The sensitivity the file states (counts per m/s), and where.
    std::optional<double> sensitivity, sensitivity_frequency;
};

// A SAC poles-and-zeros file: one or more channels, each a block of "*"
// comment lines with "NAME : value" (NETWORK, STATION, LOCATION, CHANNEL,
// START, END, LATITUDE, LONGITUDE, ELEVATION, DEPTH, SAMPLE RATE,
// SENSITIVITY) followed by its ZEROS, POLES and CONSTANT lines. A block
// without a station or channel, or with values that are not numbers in
// their range, is refused with the line named.
Status parse_sacpz(std::string_view text, std::vector<ChannelMetadata>& out);

// An FDSN StationXML document (read with libxml2): every channel with a
// response whose first poles-and-zeros stage is in Laplace form (rad/s or
// Hz) and whose instrument sensitivity is stated; velocity and
// acceleration inputs get the zeros that make them displacement. A channel
// without a usable response is refused with its name.
Status parse_stationxml(std::string_view text, std::vector<ChannelMetadata>& out);

// The poles and zeros as the SAC column of CALIBRATION holds them.
std::string poles_zeros_text(const PolesZeros& pz);

// |response| / (2 pi f): the velocity sensitivity (counts per m/s) of a
// displacement response at f Hz.
double velocity_sensitivity(const PolesZeros& displacement, double f);

struct MetadataStoreReport {
    std::vector<std::string> added;    // "STA CHAN" added to SITE/SITECHAN
    std::vector<std::string> updated; // "STA CHAN" whose calibration was stored
};

// Stores the channels in the main database in ONE transaction: a station
// missing from SITE is added with the channel's coordinates, a channel
// missing from SITECHAN is added in the station's first free slot (named
// CHA; a station without a free slot is an error), and the response
// becomes a CALIBRATION row (location "??" when the file has none; a row
// of the same station, channel, location and start is replaced).
Status store_channel_metadata(const std::vector<ChannelMetadata>& channels, Connection& main,
                              MetadataStoreReport& report);

}  // namespace kro
