// kro-cli commands on waveform data: reading a channel window, listing the
// station table, importing a folder of CSS 3.0 data into the file store.

#include "cli/commands_data.hpp"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "cli/terminal_progress.hpp"
#include "core/config.hpp"
#include "data/css_import.hpp"
#include "data/waveform_import.hpp"
#include "db/database.hpp"

namespace kro::cli {

namespace {

// Formats one double with a printf format; snprintf cuts output longer than the 64-byte buffer
// instead of overrunning it.
std::string number_text(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

// take_configuration_args removes the configuration arguments first; after that, exactly STA CHAN
// T1 T2 must remain.
int run_read(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    if (args.size() != 4) {
        env.err << "usage: kro-cli read STA CHAN T1 T2 [NAME=VALUE...]\n";
        return kExitUsage;
    }
    EpochTime t1 = 0.0, t2 = 0.0;
    // A bad window is mapped to kExitUsage, and this function prints no message of its own.
    if (!parse_window(args[2], args[3], t1, t2, env)) return kExitUsage;
    // The databases are opened only after the arguments have been checked, so a usage error never
    // opens them.
    Session session(env, configuration);
    if (!session.open_databases()) return kExitFailure;
    StationTable stations;
    if (!session.load_stations(stations)) return kExitFailure;
    KRODataBlockArray array;
    // Any read failure ends the command with kExitFailure before any block is printed.
    if (!read_blocks(session, stations, args[0], args[1], t1, t2, array)) return kExitFailure;
    for (const KRODataBlock& b : array.blocks()) {
        env.out << "start=" << number_text("%.4f", b.start) << " sps=" << number_text("%g", b.sps)
                << " count=" << b.count() << " calib=" << number_text("%g", b.calib)
                << " calper=" << number_text("%g", b.calper) << " first=";
        // At most five samples are printed. A shorter block prints all of its samples, and an
        // empty one prints nothing after "first=".
        for (std::size_t i = 0; i < b.samples.size() && i < 5; ++i)
            env.out << (i ? " " : "") << sample_text(b.samples[i]);
        env.out << '\n';
    }
    return kExitOk;
}

int run_stations(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    // Any argument left after the configuration arguments is a usage error.
    if (!args.empty()) {
        env.err << "usage: kro-cli stations [NAME=VALUE...]\n";
        return kExitUsage;
    }
    Session session(env, configuration);
    if (!session.open_databases()) return kExitFailure;
    StationTable table;
    if (!session.load_stations(table)) return kExitFailure;
    for (const CScreenFields& s : table.stations()) {
        env.out << s.name << " lat=" << number_text("%.4f", s.lat) << " lon=" << number_text("%.4f", s.lon)
                << " elev=" << number_text("%.4f", s.elev);
        // Each filled slot prints with its index, so gaps stay visible: with slots 0 and 2 filled,
        // the line ends " 0:A:20 2:B:20".
        for (int slot = 0; slot < kChannelSlots; ++slot) {
            const ChannelSlot& c = s.slots[static_cast<std::size_t>(slot)];
            if (!c.name.empty()) env.out << ' ' << slot << ':' << c.name << ':' << number_text("%g", c.sps);
        }
        env.out << '\n';
    }
    return kExitOk;
}

int run_import_css(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    if (args.size() != 1) {
        env.err << "usage: kro-cli import-css FOLDER [NAME=VALUE...]\n";
        return kExitUsage;
    }
    std::error_code ec;
    // The error_code overload makes a path that cannot be inspected count as a missing folder
    // instead of throwing.
    if (!std::filesystem::is_directory(native_path(args[0]), ec)) {
        env.err << "No such folder: " << args[0] << '\n';
        return kExitFailure;
    }
    Session session(env, configuration);
    const std::string data_folder = session.settings().data_folder;
    // An empty value, a lone backslash or a lone slash all count as having no data folder.
    if (data_folder.empty() || data_folder == "\\" || data_folder == "/") {
        env.err << "No data folder is configured (DATA DIR in " << session.settings().config_file
                << "); the import writes its files there\n";
        return kExitFailure;
    }
    // The folder and data folder checks both come before any database is opened.
    if (!session.open_databases()) return kExitFailure;
    StationTable table;
    if (!session.load_stations(table)) return kExitFailure;
    const auto progress = TerminalProgress::if_terminal(env.err, "Importing wfdisc lines");
    const CssImportResult result =
        import_css_folder(args[0], table, data_folder, session.database().main(), env.messenger, progress.get());
    // The removed temporary files are reported whatever the outcome of the import.
    if (result.temporaries_removed > 0)
        env.err << "Removed " << result.temporaries_removed << " temporary file(s) that a stopped import left in "
                << data_folder << '\n';
    // Checked before files_written, so an import that stopped reports the stop rather than "no
    // wfdisc line".
    if (result.stopped_by_error) {
        env.err << "The import stopped at the error above; the " << result.files_written
                << " file(s) stored before it are kept\n";
        return kExitFailure;
    }
    // An import that ran without error but wrote nothing is still a failure.
    if (result.files_written == 0) {
        env.err << "No wfdisc line of " << args[0] << " names a station channel of the station table\n";
        return kExitFailure;
    }
    for (const XChan& x : result.inventory.records())
        env.out << x.sta << ' ' << x.chan << ' ' << number_text("%.4f", x.tmin) << ' ' << number_text("%.4f", x.tmax)
                << '\n';
    return kExitOk;
}

// Unlike import-css, the arguments are a list of files and folders passed on whole, and none of
// them is checked here.
int run_import(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    if (args.empty()) {
        env.err << "usage: kro-cli import FILE|FOLDER... [NAME=VALUE...]\n";
        return kExitUsage;
    }
    Session session(env, configuration);
    const std::string data_folder = session.settings().data_folder;
    // Checked before any database is opened, so a missing data folder never connects to one.
    if (data_folder.empty() || data_folder == "\\" || data_folder == "/") {
        env.err << "No data folder is configured (DATA DIR in " << session.settings().config_file
                << "); the import writes its files there\n";
        return kExitFailure;
    }
    if (!session.open_databases()) return kExitFailure;
    StationTable table;
    if (!session.load_stations(table)) return kExitFailure;
    const auto progress = TerminalProgress::if_terminal(env.err, "Importing files");
    const WaveformImportResult result =
        import_waveform_files(args, table, data_folder, session.database().main(), env.messenger, progress.get());
    if (result.temporaries_removed > 0)
        env.err << "Removed " << result.temporaries_removed << " temporary file(s) that a stopped import left in "
                << data_folder << '\n';
    // Warnings, refusals and unknown station channels are all printed before the exit code is
    // chosen, so they appear even when the import stopped.
    for (const std::string& warning : result.warnings) env.err << warning << '\n';
    for (const std::string& refused : result.refused) env.err << "Not imported: " << refused << '\n';
    if (!result.not_in_table.empty()) {
        env.err << "Not imported, the station table has no such station or channel:";
        for (const std::string& id : result.not_in_table) env.err << ' ' << id;
        env.err << '\n';
    }
    if (result.stopped_by_error) {
        env.err << "The import stopped at the error above; the " << result.files_read
                << " file(s) imported before it are kept\n";
        return kExitFailure;
    }
    // The inventory is printed before the nothing-imported check and even when some files were
    // refused.
    for (const XChan& x : result.inventory.records())
        env.out << x.sta << ' ' << x.chan << ' ' << number_text("%.4f", x.tmin) << ' ' << number_text("%.4f", x.tmax)
                << '\n';
    if (result.files_written == 0) {
        env.err << "Nothing was imported\n";
        return kExitFailure;
    }
    // Succeeds only when nothing was refused: three files written and one refused prints the
    // inventory but fails.
    return result.refused.empty() ? kExitOk : kExitFailure;
}

KRO_CLI_COMMAND(read, "STA CHAN T1 T2 [NAME=VALUE...]",
                "reads a channel window from the configured catalogue; one line per block: start, sps, count, "
                "calib, calper and its first five samples (T: epoch seconds or YYYY-MM-DDThh:mm:ss, UTC)",
                run_read);
KRO_CLI_COMMAND(stations, "[NAME=VALUE...]",
                "the station table of the main database: name, coordinates, and SLOT:CHANNEL:SPS for each "
                "non-empty channel slot",
                run_stations);
// Links the identifier import_css to the command name import-css, which contains a hyphen.
KRO_CLI_COMMAND_NAMED(import_css, "import-css", "FOLDER [NAME=VALUE...]",
                "imports the CSS 3.0 wfdisc files of a folder into the file store; prints one STA CHAN TMIN TMAX "
                "line per imported station channel when every line was imported",
                run_import_css);
KRO_CLI_COMMAND(import, "FILE|FOLDER... [NAME=VALUE...]",
                "imports MiniSEED and SAC files (each recognised by its content; a folder: its files) into the "
                "file store; prints one STA CHAN TMIN TMAX line per imported station channel, and fails when a "
                "file was not imported",
                run_import);

}  // namespace kro::cli
