// kro-cli filter, simulate and detect: a channel window read from the
// configured catalogue, placed on a regular series as the trace pane does,
// processed, summarised, and optionally written as CSS 3.0 (f4 samples).

#include "cli/commands_dsp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <span>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "cli/terminal_progress.hpp"
#include "core/config.hpp"
#include "core/time_format.hpp"
#include "db/database.hpp"
#include "dsp/afr.hpp"
#include "dsp/amplitude_period.hpp"
#include "dsp/butterworth.hpp"
#include "dsp/calibration_sql.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/detectors.hpp"
#include "dsp/ground_amplitude.hpp"
#include "dsp/pane_filter.hpp"
#include "dsp/simulate.hpp"
#include "exchange/wfdisc_writer.hpp"

namespace kro::cli {

namespace {

constexpr const char* kFilterUsage =
    "usage: kro-cli filter STA CHAN T1 T2 --type BP|LP|BR|HP [--low F] [--high F] [--order N] [--zero-phase]\n"
    "                      [--out FILE.wfdisc] [NAME=VALUE...]\n"
    "  BP and BR need --low and --high (Hz, low below high), LP --high, HP --low;\n"
    "  a cut-off lies from 1/2000 of the data's sampling rate to as much below its\n"
    "  Nyquist frequency (--low 0 opens a band down to 0 Hz);\n"
    "  the order is 1-10 (default 6); without --zero-phase the filter is causal.\n";
constexpr const char* kSimulateUsage =
    "usage: kro-cli simulate STA CHAN T1 T2 CODE [--out FILE.wfdisc] [NAME=VALUE...]\n"
    "  CODE: a conversion code (1000-1006, 1010 by poles and zeros; 1011-1016, 1018 by AFR)\n"
    "  or its name (DIS, KIRNOS, WWSSLP, WWSSSP, WA, LPSRO, VEGIK, VEL, DIS_A, ..., VEGIK_A).\n";
constexpr const char* kAmplitudeUsage =
    "usage: kro-cli amplitude STA CHAN T1 T2 [--simulate CODE] [--normalize] [--pad S] [NAME=VALUE...]\n"
    "  Amplitude and period between T1 and T2 as a trace pane measures them: on the trace\n"
    "  converted by CODE (WA for Wood-Anderson, DIS, VEL, ...; see simulate) over the\n"
    "  window T1-S ... T2+S (S = --pad, 60 s by default), else on the raw counts with the\n"
    "  calib of the data. --normalize divides by the simulated instrument's magnification.\n";
constexpr const char* kDetectUsage =
    "usage: kro-cli detect STA CHAN T1 T2 [--velmora] [--sta S] [--lta S] [--k K] [--filter | --raw] [NAME=VALUE...]\n"
    "  The windows (s), the level and the filter flag default to the channel's KRO\\Detector settings.\n"
    "  With the filter flag the KRO detector reads the trace filtered with the channel's filter record\n"
    "  (band-pass 0-5 Hz, order 6, zero phase); --raw reads the raw trace. The Velmora detector always\n"
    "  reads the raw trace.\n";

// How many samples the summary shows from the start.
constexpr std::size_t kFirstSamples = 10;

// Formats v with exactly `decimals` digits after the point, so fixed(100.0, 4) gives "100.0000".
// snprintf writes at most the 64 bytes of the buffer, terminator included, and cuts off anything
// longer.
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The arguments every command here starts with, and the configuration keys.
struct WindowArgs {
    // configuration holds the NAME=VALUE arguments taken out of the command line; each command
    // later hands them to its Session.
    std::string sta, chan;
    EpochTime t1 = 0.0, t2 = 0.0;
    std::vector<std::string> configuration;
};

// Takes STA CHAN T1 T2 off the front of `args`; false (with a message) when
// they are missing or the times are wrong.
bool take_window(std::vector<std::string>& args, WindowArgs& w, const char* usage, Env& env) {
    // The NAME=VALUE arguments come out before the count, so the size check and the four positions
    // below see only what remains.
    w.configuration = take_configuration_args(args);
    if (args.size() < 4) {
        env.err << usage;
        return false;
    }
    w.sta = args[0];
    w.chan = args[1];
    // parse_window reports bad times itself. The caller then returns kExitUsage, and args is left
    // as it was.
    if (!parse_window(args[2], args[3], w.t1, w.t2, env)) return false;
    // The four positional arguments are erased only after every check has passed. This leaves the
    // command's own options and operands for take_option and take_flag.
    args.erase(args.begin(), args.begin() + 4);
    return true;
}

// Opens the databases, loads the station table and reads the series.
int load_series(Session& session, const WindowArgs& w, StationTable& stations, ChannelSeries& series) {
    // The order is required: the databases must be open before the station table loads, and the
    // table must be loaded before read_series looks up the channel. Any status that read_series
    // returns other than kExitOk is passed on unchanged.
    if (!session.open_databases()) return kExitFailure;
    if (!session.load_stations(stations)) return kExitFailure;
    return read_series(session, stations, w.sta, w.chan, w.t1, w.t2, series);
}

// Each reported time comes from a sample index as start + i / sps. For example, index 250 at 100
// sps lies 2.5 s after the start. On ties, minmax_element points at the first smallest and the
// last largest value.
void print_summary(const std::vector<float>& result, const ChannelSeries& series, Env& env) {
    env.out << "start=" << time_text(series.start) << " sps=" << fixed(series.sps, 4)
            << " samples=" << result.size() << '\n';
    env.out << "first=";
    for (std::size_t i = 0; i < result.size() && i < kFirstSamples; ++i)
        env.out << (i ? " " : "") << sample_text(result[i]);
    env.out << '\n';
    // An empty result still prints the heading values and an empty first= line. Min and max are
    // skipped, because minmax_element would return end().
    if (result.empty()) return;
    const auto [lo, hi] = std::minmax_element(result.begin(), result.end());
    const auto at = [&](std::vector<float>::const_iterator it) {
        return time_text(series.start + static_cast<double>(it - result.begin()) / series.sps);
    };
    env.out << "min=" << sample_text(*lo) << " at " << at(lo) << '\n';
    env.out << "max=" << sample_text(*hi) << " at " << at(hi) << '\n';
}

// Writes the processed series as one segment of a CSS 3.0 wfdisc file.
bool write_result(const std::string& path, const std::vector<float>& result, const ChannelSeries& series,
                  const WindowArgs& w, Env& env) {
    // The output is a single block, whatever the input held. Its calib and calper come from the
    // first block of the series, even when the window spans several blocks.
    auto array = std::make_unique<KRODataBlockArray>(w.sta, w.chan);
    KRODataBlock block;
    block.samples = result;
    block.sps = series.sps;
    block.start = series.start;
    block.calib = series.blocks.block(0).calib;
    block.calper = series.blocks.block(0).calper;
    array->append(std::move(block));
    XKRODataBlockArrays arrays;
    arrays.append(std::move(array));
    // F4 stores the samples as 4-byte floats. When the write fails, the status message is the only
    // text printed.
    const WfdiscWriteResult written = write_wfdisc(native_path(path), arrays, WfdiscSampleFormat::F4);
    if (!written.status) env.err << written.status.message() << '\n';
    return written.status.ok();
}

// Writes the result first when asked, so that a failed write prints nothing
// but its message; then the heading line and the summary.
int finish(const std::string& heading, const std::vector<float>& result, const ChannelSeries& series,
           const WindowArgs& w, bool has_out, const std::string& out_path, Env& env) {
    if (has_out && !write_result(out_path, result, series, w, env)) return kExitFailure;
    env.out << heading << '\n';
    print_summary(result, series, env);
    // This line only appears after a successful write, because a failed write has already returned
    // kExitFailure above.
    if (has_out) env.out << "wrote " << out_path << " (f4)\n";
    return kExitOk;
}

// The filter type of a --type text; -1 for anything else.
int filter_type(const std::string& text) {
    // The loop walks the consecutive type values from kBandPass to kHighPass. The input is
    // upper-cased before each comparison with filter_type_text.
    for (int type = kBandPass; type <= kHighPass; ++type)
        if (filter_type_text(type) == to_upper(text)) return type;
    return -1;
}

// A cut-off in Hz: a number not below 0 that the filter record's single
// precision holds as a finite value.
bool parse_frequency(const std::string& text, float& value) {
    double v = 0.0;
    // !(v >= 0.0) also rejects NaN. The float check rejects values beyond single precision: 1e40
    // parses as a double but becomes infinity as a float.
    if (!parse_double(text, v) || !(v >= 0.0) || !std::isfinite(static_cast<float>(v))) return false;
    value = static_cast<float>(v);
    return true;
}

// A conversion code given as its number or its name.
int conversion_code(const std::string& text) {
    // A number is accepted only within kFirstConversionCode to kFirstConversionCode + 99, and only
    // when it has a name. A number outside that range is not an error here; it falls through to
    // the name search, which compares the upper-cased text against every named code in the same
    // range.
    int code = 0;
    if (parse_int(text, kFirstConversionCode, kFirstConversionCode + 99, code))
        return conversion_name(code).empty() ? -1 : code;
    for (code = kFirstConversionCode; code < kFirstConversionCode + 100; ++code)
        if (!conversion_name(code).empty() && conversion_name(code) == to_upper(text)) return code;
    return -1;
}

}  // namespace

// Everything that needs no data is validated first, so a usage error never opens the databases.
// The cut-off limits that depend on the sampling rate can only be checked after the series is
// read.
int run_filter(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    WindowArgs w;
    if (!take_window(args, w, kFilterUsage, env)) return kExitUsage;
    // order_text starts as "6", so leaving out --order sends 6 through the same range check as a
    // given value.
    std::string type_text, low_text, high_text, order_text = "6", out_path;
    bool has_type = false, has_low = false, has_high = false, has_order = false, has_out = false;
    // The && chain stops at the first option that fails to parse. Any failure leads to the usage
    // text below, so the options left untaken do not matter.
    const bool options_ok = take_option(args, "--type", type_text, has_type) &&
                            take_option(args, "--low", low_text, has_low) &&
                            take_option(args, "--high", high_text, has_high) &&
                            take_option(args, "--order", order_text, has_order) &&
                            take_option(args, "--out", out_path, has_out);
    FilterRecord record;
    record.zero_phase = take_flag(args, "--zero-phase");
    // record.type may be -1 here. Unknown types are reported only after the usage check, with
    // their own message.
    record.type = filter_type(type_text);
    record.low_text = low_text;
    record.high_text = high_text;
    // Anything left in args, such as an unknown option or an extra word, prints the usage, as does
    // a missing --type.
    if (!options_ok || !args.empty() || !has_type) {
        env.err << kFilterUsage;
        return kExitUsage;
    }
    // LP needs only --high, HP only --low, and BP and BR need both. needs_high is also true for
    // type -1, but the unknown-type check comes first.
    const bool needs_low = record.type == kBandPass || record.type == kBandReject || record.type == kHighPass;
    const bool needs_high = record.type != kHighPass;
    std::string problem;
    // Only the first problem in this chain is reported. For example, "--type BP --low 5 --high 1"
    // passes the presence and number checks and fails only at the last one, "--low must lie below
    // --high".
    if (record.type < 0) problem = "Unknown filter type " + type_text + " (BP, LP, BR or HP)";
    else if (!parse_int(order_text, 1, 10, record.order)) problem = "The order must be a whole number from 1 to 10";
    else if (needs_low && !has_low) problem = std::string(filter_type_text(record.type)) + " needs --low";
    else if (needs_high && !has_high) problem = std::string(filter_type_text(record.type)) + " needs --high";
    else if ((has_low && !parse_frequency(low_text, record.low)) || (has_high && !parse_frequency(high_text, record.high)))
        problem = "A cut-off must be a finite frequency in Hz, 0 or more";
    else if (record.type == kHighPass && !(record.low > 0.0f)) problem = "The HP cut-off --low must be above 0";
    else if (record.type == kLowPass && !(record.high > 0.0f)) problem = "The LP cut-off --high must be above 0";
    else if ((record.type == kBandPass || record.type == kBandReject) && !(record.low < record.high))
        problem = "--low must lie below --high";
    if (!problem.empty()) {
        env.err << problem << '\n';
        return kExitUsage;
    }

    Session session(env, w.configuration);
    StationTable stations;
    ChannelSeries series;
    if (const int status = load_series(session, w, stations, series); status != kExitOk) return status;
    // Every cut-off the type uses must lie in the range the design holds at
    // this rate, below the Nyquist frequency; unlike a pane, the command
    // does not move an upper cut-off there on its own.
    if (Status s = check_cutoffs(filter_type_text(record.type), record.low, record.high, 1.0 / series.sps); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    // Filtering works on a copy, so series.samples keeps the raw data.
    std::vector<float> result = series.samples;
    if (Status s = filter_pane(result, series.sps, record); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    return finish("filter " + filter_description(record, true), result, series, w, has_out, out_path, env);
}

// Where a conversion of the window's channel finds its response: the
// CALIBRATION rows of the main database and the channel's AFR file. False,
// with the reason written, when an AFR route has no usable file.
bool conversion_sources(Session& session, const StationTable& stations, const ChannelSeries& series,
                        const WindowArgs& w, int code, ConversionSources& sources, Env& env) {
    // The query lambda captures db by reference. It is usable only while session lives and returns
    // the first text that the select finds in the main database.
    Database& db = session.database();
    sources.sta = w.sta;
    sources.chan = w.chan;
    sources.span_start = series.start;
    sources.database_kind = static_cast<int>(db.kind());
    sources.query = [&db](const SqlSelect& select, std::optional<std::string>& value) {
        return query_first_text(db.main(), select, value);
    };
    // A negative slot means no AFR file is looked up. afr_file then stays empty, and the check
    // below refuses every AFR code.
    if (series.slot >= 0) {
        const std::string& name = stations.at(series.station).slots[static_cast<std::size_t>(series.slot)].calibfile;
        const auto path = afr_file_path(native_path(session.settings().program_folder), name);
        // An unusable file name only fails AFR codes. For a poles-and-zeros code, afr_file simply
        // becomes empty.
        if (!name.empty() && !path && is_afr_conversion(code)) {
            env.err << "The AFR file name " << name << " of " << w.sta << " " << w.chan
                    << " (SITECHAN CALIBFILE) leaves the RESPONSE folder\n";
            return false;
        }
        sources.afr_file = path.value_or("");
    }
    // This check also catches an empty CALIBFILE name and a channel without a slot.
    if (is_afr_conversion(code) && sources.afr_file.empty()) {
        env.err << "The channel " << w.sta << " " << w.chan
                << " has no AFR file (SITECHAN CALIBFILE); use a poles-and-zeros conversion\n";
        return false;
    }
    return true;
}

int run_simulate(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    WindowArgs w;
    if (!take_window(args, w, kSimulateUsage, env)) return kExitUsage;
    std::string out_path;
    bool has_out = false;
    // After --out is taken, exactly one word must remain, and that word is the CODE.
    if (!take_option(args, "--out", out_path, has_out) || args.size() != 1) {
        env.err << kSimulateUsage;
        return kExitUsage;
    }
    const int code = conversion_code(args[0]);
    // conversion_code only proves that the code has a name. The command also requires a
    // poles-and-zeros or an AFR route.
    if (code < 0 || (!is_pz_conversion(code) && !is_afr_conversion(code))) {
        env.err << "Unknown or unusable conversion " << args[0] << '\n' << kSimulateUsage;
        return kExitUsage;
    }

    Session session(env, w.configuration);
    StationTable stations;
    ChannelSeries series;
    if (const int status = load_series(session, w, stations, series); status != kExitOk) return status;
    ConversionSources sources;
    if (!conversion_sources(session, stations, series, w, code, sources, env)) return kExitFailure;
    // simulate receives env.messenger. An empty result makes the command fail with a one-line
    // summary, which names the AFR file for AFR codes.
    const auto result = simulate(series.samples, series.sps, code, sources, env.messenger);
    if (!result) {
        env.err << "The conversion " << conversion_name(code) << " gave no result";
        if (is_afr_conversion(code)) env.err << " (AFR file " << sources.afr_file << ")";
        env.err << '\n';
        return kExitFailure;
    }
    return finish("simulate " + std::string(conversion_name(code)), *result, series, w, has_out, out_path, env);
}

int run_amplitude(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    WindowArgs w;
    if (!take_window(args, w, kAmplitudeUsage, env)) return kExitUsage;
    std::string code_text, pad_text;
    bool has_code = false, has_pad = false;
    const bool normalize = take_flag(args, "--normalize");
    if (!take_option(args, "--simulate", code_text, has_code) || !take_option(args, "--pad", pad_text, has_pad) ||
        !args.empty()) {
        env.err << kAmplitudeUsage;
        return kExitUsage;
    }
    // Without --simulate, code is 0, and that 0 is stored as processed_type below.
    const int code = has_code ? conversion_code(code_text) : 0;
    if (has_code && (code < 0 || (!is_pz_conversion(code) && !is_afr_conversion(code)))) {
        env.err << "Unknown or unusable conversion " << code_text << '\n' << kAmplitudeUsage;
        return kExitUsage;
    }
    double pad = 60.0;
    // The pad must lie between 0 and 86400 s, and NaN fails the range test. The default of 60 s
    // with T1 = 100 and T2 = 110 reads 40 to 170.
    if (has_pad && (!parse_double(pad_text, pad) || !(pad >= 0.0 && pad <= 86400.0))) {
        env.err << "--pad takes a number of seconds from 0 to 86400\n";
        return kExitUsage;
    }

    // The pane: the data around the interval, converted as a whole.
    WindowArgs span = w;
    span.t1 -= pad;
    span.t2 += pad;
    // The series is read over the padded span, but conversion_sources takes only sta and chan from
    // w. Its span_start is the padded series start.
    Session session(env, w.configuration);
    StationTable stations;
    ChannelSeries series;
    if (const int status = load_series(session, span, stations, series); status != kExitOk) return status;
    std::vector<float> trace = series.samples;
    if (has_code) {
        ConversionSources sources;
        if (!conversion_sources(session, stations, series, w, code, sources, env)) return kExitFailure;
        auto result = simulate(series.samples, series.sps, code, sources, env.messenger);
        if (!result) {
            env.err << "The conversion " << conversion_name(code) << " gave no result\n";
            return kExitFailure;
        }
        trace = std::move(*result);
    }
    AmplitudePeriod measured;
    // The span length is derived from the sample count, so 13000 samples at 100 sps give 130 s.
    // series.start is passed for both start arguments, and the interval measured is the unpadded
    // T1 to T2.
    const double span_length = static_cast<double>(trace.size()) / series.sps;
    if (Status s = measure_amplitude_period(trace, series.sps, series.start, series.start, span_length,
                                            TraceInterval{w.t1, w.t2}, measured);
        !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    AmplitudeMeasurement m;
    m.sta = w.sta;
    m.chan = w.chan;
    m.processed_type = code;
    m.peak_to_peak = measured.peak_to_peak;
    m.period = measured.period;
    m.t1 = measured.t1;
    m.normalize = normalize;
    // The calib used is the one of the block that holds the measured time t1, not necessarily that
    // of the first block. When ground_amplitude_calib returns no value, the command fails without
    // writing a line of its own.
    const auto ground = ground_amplitude_calib(m, block_calib_at(series.blocks, measured.t1), env.messenger);
    if (!ground) return kExitFailure;
    // A converted trace is reported in nm and raw counts as counts. The amplitude comes from
    // ground_amplitude_calib and is printed in um.
    env.out << "trace          " << (has_code ? std::string(conversion_name(code)) + " (nm)" : std::string("raw (counts)"))
            << '\n'
            << "interval       " << format_report_time(w.t1) << " - " << format_report_time(w.t2) << " UTC\n"
            << "largest        " << fixed(measured.largest, 3) << " at " << format_report_time(measured.t_largest) << '\n'
            << "smallest       " << fixed(measured.smallest, 3) << " at " << format_report_time(measured.t_smallest)
            << '\n'
            << "peak-to-peak   " << fixed(measured.peak_to_peak, 3) << (has_code ? " nm" : " counts") << '\n'
            << "period         " << fixed(ground->period, 3) << " s\n"
            << "amplitude      " << fixed(ground->amplitude, 4) << " um (half the peak-to-peak ground motion)\n";
    // The magnification line appears only when the value is above 0.
    if (ground->magnification > 0.0) env.out << "magnification  " << fixed(ground->magnification, 2) << '\n';
    return kExitOk;
}

int run_detect(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    WindowArgs w;
    if (!take_window(args, w, kDetectUsage, env)) return kExitUsage;
    std::string sta_text, lta_text, k_text;
    bool has_sta = false, has_lta = false, has_k = false;
    const bool velmora = take_flag(args, "--velmora");
    const bool filter_on = take_flag(args, "--filter");
    const bool filter_off = take_flag(args, "--raw");
    // --velmora with --raw is allowed. When --filter clashes with both --raw and --velmora, only
    // the Velmora message is printed.
    if ((filter_on && filter_off) || (velmora && filter_on)) {
        env.err << (velmora ? "The Velmora detector reads the raw trace: --filter does not apply\n"
                            : "Give --filter or --raw, not both\n");
        return kExitUsage;
    }
    if (!take_option(args, "--sta", sta_text, has_sta) || !take_option(args, "--lta", lta_text, has_lta) ||
        !take_option(args, "--k", k_text, has_k) || !args.empty()) {
        env.err << kDetectUsage;
        return kExitUsage;
    }

    Session session(env, w.configuration);
    // The stored settings of this station and channel are read first, and the options only
    // override them. Session is created here for its settings, and the databases open later in
    // load_series.
    DetectorParams params = read_detector_params(session.context().user_settings, w.sta, w.chan);
    const auto positive = [](const std::string& text, double& value) {
        return parse_double(text, value) && std::isfinite(value) && value > 0.0;
    };
    // Each given option is parsed straight into params. A value that is not finite or not above 0
    // is a usage error.
    if ((has_sta && !positive(sta_text, params.tsta)) || (has_lta && !positive(lta_text, params.tlta)) ||
        (has_k && !positive(k_text, params.k))) {
        env.err << "--sta, --lta and --k take numbers above 0\n";
        return kExitUsage;
    }
    // What the options left to the stored settings must be as good.
    const auto usable = [](double v) { return v > 0.0 && std::isfinite(v); };
    // This is a failure rather than a usage error, because the fault lies in the stored settings
    // of a channel the options left alone.
    if (!usable(params.tsta) || !usable(params.tlta) || !usable(params.k)) {
        env.err << "The stored detector settings of " << w.sta << " " << w.chan << " (KRO\\Detector\\" << w.sta
                << "\\" << w.chan << ": Tsta " << params.tsta << ", Tlta " << params.tlta << ", K " << params.k
                << ") must be positive numbers; give --sta, --lta and --k\n";
        return kExitFailure;
    }
    // --filter or --raw replaces the stored filter flag. With neither, the stored flag stays, and
    // --velmora always clears it.
    if (filter_on || filter_off) params.filter = filter_on;
    if (velmora) params.filter = false;
    // The negated test also refuses equal windows: --sta 10 --lta 10 fails here.
    if (!(params.tsta < params.tlta)) {
        env.err << "The short-term window (" << params.tsta << " s) must be shorter than the long-term one ("
                << params.tlta << " s)\n";
        return kExitUsage;
    }

    StationTable stations;
    ChannelSeries series;
    if (const int status = load_series(session, w, stations, series); status != kExitOk) return status;
    // With its filter flag the KRO detector reads the trace as a pane
    // filtered with the channel's record shows it.
    FilterRecord record = default_filter_record();
    if (series.station >= 0 && series.slot >= 0)
        record = stations.at(series.station).filters[static_cast<std::size_t>(series.slot)];
    std::vector<float> filtered;
    if (params.filter) {
        filtered = series.samples;
        // The record is first checked against the sampling rate, and filter_pane runs only if that
        // check passes. A failure from either step is reported with the record's description.
        Status s = check_filter_record(record, series.sps);
        if (s) s = filter_pane(filtered, series.sps, record);
        if (!s) {
            env.err << "The detector's filter (" << filter_description(record, true) << ") cannot filter " << w.sta
                    << " " << w.chan << ": " << s.message() << '\n';
            return kExitFailure;
        }
    }
    std::optional<DetectionList> detections;
    // progress lives to the end of the function and is handed to run_detector as a raw pointer.
    const auto progress = TerminalProgress::if_terminal(env.err, "Detecting (samples)");
    if (velmora) {
        CVelmoraDetector detector;
        detector.params = params;
        // Velmora always reads series.samples. filtered is empty here because params.filter was
        // cleared.
        detections = run_detector(detector, series.samples, series.sps, series.start, env.messenger, progress.get());
    } else {
        CKRODetector detector;
        detector.params = params;
        detections = run_detector(detector, params.filter ? filtered : series.samples, series.sps, series.start,
                                  env.messenger, progress.get());
    }
    // An empty optional means the detector could not run at all. An empty list, by contrast, still
    // succeeds and prints detections=0.
    if (!detections) {
        env.err << "The detector cannot run with these settings on " << series.samples.size() << " samples at "
                << fixed(series.sps, 4) << " samples per second\n";
        return kExitFailure;
    }
    env.out << (velmora ? "detector=Velmora" : "detector=KRO") << " tsta=" << params.tsta << " tlta=" << params.tlta
            << " k=" << params.k << " filter=" << (params.filter ? filter_description(record, true) : "off")
            << " samples=" << series.samples.size() << '\n';
    for (const Detection& d : *detections) env.out << "detection " << time_text(d.time) << '\n';
    env.out << "detections=" << detections->size() << '\n';
    return kExitOk;
}

// Each registration gives the command word, its synopsis, a one-line description and the function
// to run.
KRO_CLI_COMMAND(filter, "STA CHAN T1 T2 --type BP|LP|BR|HP [--low F] [--high F] [--order N] [--zero-phase] "
                "[--out FILE.wfdisc] [NAME=VALUE...]",
                "Butterworth-filters a channel window; prints the first samples and the extremes, and with --out "
                "writes the result as CSS 3.0 (wfdisc + f4 samples)",
                run_filter);
KRO_CLI_COMMAND(simulate, "STA CHAN T1 T2 CODE [--out FILE.wfdisc] [NAME=VALUE...]",
                "converts a channel window to ground motion or a standard instrument; prints the first samples "
                "and the extremes, and with --out writes the result as CSS 3.0",
                run_simulate);
KRO_CLI_COMMAND(amplitude, "STA CHAN T1 T2 [--simulate CODE] [--normalize] [--pad S] [NAME=VALUE...]",
                "amplitude (um) and period (s) between T1 and T2 as a trace pane measures them, on the raw "
                "counts or on a simulated instrument (--simulate WA)",
                run_amplitude);
KRO_CLI_COMMAND(detect, "STA CHAN T1 T2 [--velmora] [--sta S] [--lta S] [--k K] [--filter | --raw] [NAME=VALUE...]",
                "runs the KRO (or Velmora) STA/LTA detector over a channel window; prints the detection times",
                run_detect);

}  // namespace kro::cli
