// kro-cli map: the map's coastline file map.pnt made from gmt text.

#include <ostream>

#include "cli/cli.hpp"
#include "core/atomic_file.hpp"
#include "map/gmt_text.hpp"
#include "map/map_file.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli map convert GMT_TEXT... MAP.PNT\n"
    "  convert   writes the shorelines and borders of the gmt text files (\"gmt coast -W -M\",\n"
    "            \"gmt coast -N1 -M\") into the map's coastline file MAP.PNT.\n";

// The arguments are "convert", one or more gmt text files and then the target; for example
// {"convert", "a.txt", "b.txt", "map.pnt"} converts a.txt and b.txt and writes map.pnt, and fewer
// than three arguments leave no room for an input file.
int run_convert(const std::vector<std::string>& args, Env& env) {
    if (args.size() < 3) {
        env.err << kUsage;
        return kExitUsage;
    }
    // Records of every input file are collected into this one vector in command-line order, so the
    // map file holds all of them.
    std::vector<MapRecord> records;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        std::string text;
        Status s = read_whole_file(args[i], text);
        // The conversion runs only when the read succeeded; a failure in any file stops the
        // command before anything is written.
        if (s) s = convert_gmt_text(text, records);
        if (!s) {
            env.err << args[i] << ": " << s.message() << "\nmap file not written\n";
            return kExitFailure;
        }
    }
    if (records.empty()) {
        env.err << "The gmt text holds no points: map file not written\n";
        return kExitFailure;
    }
    const std::string& target = args.back();
    if (Status s = write_file_atomically(target, encode_map_records(records)); !s) {
        env.err << s.message() << "\nmap file not written\n";
        return kExitFailure;
    }
    // A record with kMapBorderStart counts as a border line, any other record that starts a line
    // counts as a shoreline, and records inside a line count only as points.
    int shorelines = 0, borders = 0;
    for (const MapRecord& r : records) {
        if (r.code == kMapBorderStart) ++borders;
        else if (r.starts_line()) ++shorelines;
    }
    env.out << target << ": " << records.size() << " points, " << shorelines << " shoreline and " << borders
            << " border lines\n";
    return kExitOk;
}

int run_map(const std::vector<std::string>& args, Env& env) {
    // Only "convert" is accepted; no arguments or any other word prints the usage.
    if (!args.empty() && args[0] == "convert") return run_convert(args, env);
    env.err << kUsage;
    return kExitUsage;
}

}  // namespace

KRO_CLI_COMMAND(map, "convert GMT_TEXT... MAP.PNT", "the map's coastline file from gmt text", run_map);

}  // namespace kro::cli
