// The kro-cli command of short-time power densities of a channel window,
// read and placed on a regular series as a trace pane places it, written
// as a CSV table of window time, frequency and level.

#include "cli/commands_spectrogram.hpp"

#include <cctype>
#include <cstdio>
#include <new>
#include <ostream>
#include <string>

#include "cli/cli.hpp"
#include "cli/options.hpp"
#include "cli/session.hpp"
#include "core/atomic_file.hpp"
#include "core/config.hpp"
#include "dsp/spectrogram.hpp"

namespace kro::cli {

namespace {

// The three options are taken by name from anywhere in the arguments; NAME=VALUE keys are those
// take_configuration_args recognises.
constexpr const char* kUsage =
    "usage: kro-cli spectrogram STA CHAN T1 T2 FILE.csv [--window S] [--overlap P] [NAME=VALUE...]\n"
    "  Hann windows of S seconds (default 2.56) overlapping by P % (0-99, default 90), each with its\n"
    "  mean removed; FILE.csv gets one line \"time,frequency,db\" per window and frequency: the epoch\n"
    "  time of the window's middle, the frequency in Hz and the one-sided power spectral density in\n"
    "  dB of (counts^2/Hz).\n";

// The largest table written: about 100 MB of text.
constexpr std::size_t kMaxRows = std::size_t{4} << 20;

// Only `text` is lowered before the comparison and `tail` is used as given, so `tail` must be
// written in lower case. "OUT.CSV" matches ".csv", and a text shorter than the tail never matches.
bool ends_with(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// Builds the whole table in memory: a header, then frames × bins lines in frame order, with every
// frequency of the first window before the next window. Each time is `start` plus the frame's
// offset in frame_times, so 2 windows of 3 frequencies give 6 lines after the header.
std::string csv_text(const Spectrogram& s, EpochTime start) {
    std::string text = "time,frequency,db\n";
    // About 32 bytes per line is only a reservation; longer lines just make the string grow.
    text.reserve(s.frames() * s.bins() * 32);
    char line[96];
    for (std::size_t f = 0; f < s.frames(); ++f)
        for (std::size_t k = 0; k < s.bins(); ++k) {
            std::snprintf(line, sizeof line, "%.4f,%.6g,%.2f\n", start + s.frame_times[f], s.frequencies[k],
                          static_cast<double>(s.at(f, k)));
            text += line;
        }
    return text;
}

}  // namespace

// Takes the NAME=VALUE keys out first, so they may stand anywhere, then the two options, which
// must leave exactly five positional arguments. Every argument is checked before Session opens a
// database.
int run_spectrogram(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string window_text, overlap_text;
    bool has_window = false, has_overlap = false;
    if (!take_option(args, "--window", window_text, has_window) ||
        !take_option(args, "--overlap", overlap_text, has_overlap) || args.size() != 5) {
        env.err << kUsage;
        return kExitUsage;
    }
    const std::string sta = args[0], chan = args[1], path = args[4];
    EpochTime t1 = 0.0, t2 = 0.0;
    if (!parse_window(args[2], args[3], t1, t2, env)) return kExitUsage;
    // The extension is checked before any data are read, so a wrong path fails at once.
    if (!ends_with(path, ".csv")) {
        env.err << "The spectrogram is written as a .csv table (time, frequency, dB), not to " << path
                << "; the workstation's Spectrogram window shows it as a picture\n";
        return kExitUsage;
    }
    SpectrogramParams params;
    // A value is read only when its option was given, and here it is only checked to be a number,
    // not for its range.
    if ((has_window && !parse_double(window_text, params.window_seconds)) ||
        (has_overlap && !parse_double(overlap_text, params.overlap_percent))) {
        env.err << "--window takes seconds and --overlap a percentage, as numbers\n";
        return kExitUsage;
    }

    Session session(env, configuration);
    StationTable stations;
    if (!session.open_databases() || !session.load_stations(stations)) return kExitFailure;
    ChannelSeries series;
    if (const int status = read_series(session, stations, sta, chan, t1, t2, series); status != kExitOk) return status;
    SpectrogramLayout layout;
    // The layout depends only on the sample count, so the size of the table is known before
    // anything is computed or allocated.
    if (Status s = spectrogram_layout(series.samples.size(), series.sps, params, layout); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    // For example, 10000 windows of 513 frequencies make 5130000 lines, which is above kMaxRows of
    // 4194304, so the command stops.
    if (layout.frames * layout.bins > kMaxRows) {
        env.err << "The table would hold " << layout.frames * layout.bins << " lines, more than " << kMaxRows
                << ": choose a shorter time window, a lower overlap or a shorter window\n";
        return kExitFailure;
    }
    Spectrogram s;
    Status st;
    // The CSV text holds the whole table at once. An allocation failure while computing or while
    // building that text becomes a failure status instead of ending the program.
    try {
        st = compute_spectrogram(series.samples, series.sps, params, s);
        // The file is written only after a successful computation. The folder must already exist,
        // and on failure an existing file keeps its content.
        if (st) st = write_file_atomically(native_path(path), csv_text(s, series.start));
    } catch (const std::bad_alloc&) {
        st = Status::failure("Not enough memory for the spectrogram: choose a shorter time window");
    }
    if (!st) {
        env.err << st.message() << '\n';
        return kExitFailure;
    }
    // The summary reaches standard output only after the file was written.
    env.out << "start=" << time_text(series.start) << " samples=" << series.samples.size() << " windows=" << s.frames()
            << " window=" << layout.window << " hop=" << layout.hop << " frequencies=" << s.bins() << '\n';
    env.out << "wrote " << path << '\n';
    return kExitOk;
}

KRO_CLI_COMMAND(spectrogram, "STA CHAN T1 T2 FILE.csv [--window S] [--overlap P] [NAME=VALUE...]",
                "short-time power densities of a channel window as a CSV table of time, frequency and dB",
                run_spectrogram);

}  // namespace kro::cli
