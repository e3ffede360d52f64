/*
 * Registers the kro-cli commands time and config, and provides parse_double, which the db commands
 * also use. time checks one epoch time and prints its calendar fields, day of year, jdate and
 * three dttostr styles. config builds the configuration from the given arguments as if they were
 * the program's command line. It prints every setting only when loading reported no message.
 */
#include <charconv>
#include <cstdio>
#include <ostream>

#include "cli/cli.hpp"
#include "core/app_context.hpp"
#include "core/time.hpp"

namespace kro::cli {

// Accepts the whole text as a number and allows one leading plus, which from_chars does not accept
// by itself. An empty text, a lone "+", a leading space or a trailing "x" all fail.
bool parse_double(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

namespace {

int run_time(const std::vector<std::string>& args, Env& env) {
    double t = 0.0;
    // Exactly one argument is allowed; a second one gives usage, not an error about the time.
    if (args.size() != 1 || !parse_double(args[0], t)) {
        env.err << "usage: kro-cli time EPOCH\n";
        return kExitUsage;
    }
    CalendarTime c;
    if (!time_to_calendar(t, c)) {
        env.err << "The time " << args[0] << " is not a valid epoch time: it must be a finite number of seconds "
                << "from " << static_cast<long long>(kEarliestTime) << " (0001-01-01) up to, not including, "
                << static_cast<long long>(kEndOfTime) << " (10000-01-01)\n";
        return kExitUsage;
    }
    // Only the millisecond field of this value is printed.
    const YdayTime y = time_to_yday(t);
    char seconds[32];
    // Three decimals keep the milliseconds: 5.25 seconds prints as 5.250.
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(c.seconds));
    env.out << "year=" << c.year << '\n'
            << "month=" << c.month << '\n'
            << "day=" << c.day << '\n'
            << "hour=" << c.hour << '\n'
            << "minute=" << c.minute << '\n'
            << "second=" << seconds << '\n'
            << "yday=" << month_day_to_yday(c.year, c.month, c.day) << '\n'
            << "jdate=" << calendar_to_jdate(c.year, c.month, c.day) << '\n'
            << "millisecond=" << y.millisecond << '\n'
            << "style4=" << dttostr(t, 4) << '\n'
            << "style11=" << dttostr(t, 11) << '\n'
            << "style15=" << dttostr(t, 15) << '\n';
    return kExitOk;
}

// Prints the settings only when every file was read and every value of
// KRO.INI could be used; else says what is wrong and fails.
int run_config(const std::vector<std::string>& args, Env& env) {
    // Collects message boxes instead of showing them, so they can be printed to err and turned
    // into a failure.
    RecordingMessenger problems;
    AppContext ctx(problems);
    // The executable path goes first, in the place of argv[0].
    std::vector<std::string> command_line{env.executable_path};
    command_line.insert(command_line.end(), args.begin(), args.end());
    load_configuration(ctx, command_line, env.executable_path);
    if (!problems.boxes.empty()) {
        for (const auto& box : problems.boxes) env.err << box.text << '\n';
        return kExitFailure;
    }
    env.out << "config_file=" << ctx.settings.config_file << '\n';
    for (const std::string& line : describe_settings(ctx.settings)) env.out << line << '\n';
    return kExitOk;
}

}  // namespace

KRO_CLI_COMMAND(time, "EPOCH", "calendar fields, day of year, jdate and dttostr styles of an epoch time", run_time);
KRO_CLI_COMMAND(config, "[ARG...]",
                "applies ARGs as the program's command line, reads KRO.INI and prints every setting; fails when a file "
                "cannot be read or a value cannot be used", run_config);

}  // namespace kro::cli
