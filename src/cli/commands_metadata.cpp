// kro-cli import-sacpz and import-stationxml: station metadata of other
// data centres into the station table and the calibrations.

#include <cstdio>
#include <ostream>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "core/atomic_file.hpp"
#include "db/database.hpp"
#include "db/odbc.hpp"
#include "exchange/station_metadata.hpp"

namespace kro::cli {

namespace {

// Formats one value with a printf format into a 64-byte buffer; snprintf cuts longer output off
// there, which is ample for the formats passed below.
std::string value_text(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The xml flag chooses the StationXML or the SAC poles-and-zeros parser and the command name shown
// in the usage; everything after parsing is the same for both.
int run_metadata_import(const std::vector<std::string>& input, Env& env, bool xml) {
    std::vector<std::string> args = input;
    // NAME=VALUE arguments are removed first, so the only argument left must be the file.
    const std::vector<std::string> configuration = take_configuration_args(args);
    if (args.size() != 1) {
        env.err << "usage: kro-cli " << (xml ? "import-stationxml" : "import-sacpz") << " FILE [NAME=VALUE...]\n";
        return kExitUsage;
    }
    std::string text;
    // The file is read and parsed before any database is opened, so an unreadable or malformed
    // file never reaches the database.
    if (Status read = read_whole_file(args[0], text); !read) {
        env.err << read.message() << '\n';
        return kExitFailure;
    }
    std::vector<ChannelMetadata> channels;
    if (Status parsed = xml ? parse_stationxml(text, channels) : parse_sacpz(text, channels); !parsed) {
        env.err << args[0] << ": " << parsed.message() << '\n';
        return kExitFailure;
    }
    Session session(env, configuration);
    if (!session.open_databases(false)) return kExitFailure;
    MetadataStoreReport report;
    // A store failure arrives either as a Status or as a thrown DbError; both paths report that
    // nothing was stored and exit with failure.
    try {
        if (Status stored = store_channel_metadata(channels, session.database().main(), report); !stored) {
            env.err << stored.message() << "; nothing was stored\n";
            return kExitFailure;
        }
    } catch (const DbError& e) {
        env.err << e.what() << "\nNothing was stored\n";
        return kExitFailure;
    }
    // report.updated is read by the same index as channels, one printed line per parsed channel.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const ChannelMetadata& c = channels[i];
        // A missing latitude or longitude prints as 0.000000.
        env.out << report.updated[i] << " lat=" << value_text("%.6f", c.latitude.value_or(0.0))
                << " deg lon=" << value_text("%.6f", c.longitude.value_or(0.0)) << " deg";
        // Printed only when the file states both a sensitivity and its frequency; the value
        // computed from the response at that frequency stands beside the stated one so the two can
        // be compared.
        if (c.sensitivity && c.sensitivity_frequency)
            env.out << " sensitivity=" << value_text("%.6g", velocity_sensitivity(c.response, *c.sensitivity_frequency))
                    << " counts/(m/s) at " << value_text("%g", *c.sensitivity_frequency) << " Hz (stated "
                    << value_text("%.6g", *c.sensitivity) << ")";
        env.out << '\n';
    }
    // Stations or channels that were not yet in the station table are listed after the channels.
    for (const std::string& added : report.added) env.out << "added to the station table: " << added << '\n';
    return kExitOk;
}

int run_import_sacpz(const std::vector<std::string>& args, Env& env) { return run_metadata_import(args, env, false); }
int run_import_stationxml(const std::vector<std::string>& args, Env& env) {
    return run_metadata_import(args, env, true);
}

}  // namespace

KRO_CLI_COMMAND_NAMED(import_sacpz, "import-sacpz", "FILE [NAME=VALUE...]",
                      "stores the channels of a SAC poles-and-zeros file: coordinates into SITE/SITECHAN (a missing "
                      "station or channel is added) and the response into CALIBRATION, in one transaction",
                      run_import_sacpz);
KRO_CLI_COMMAND_NAMED(import_stationxml, "import-stationxml", "FILE [NAME=VALUE...]",
                      "stores the channels of an FDSN StationXML file as import-sacpz does; prints each channel "
                      "with the sensitivity its response gives at the file's reference frequency",
                      run_import_stationxml);

}  // namespace kro::cli
