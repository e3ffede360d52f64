/*
 * Takes recognised pieces out of a command's argument list in place, so that the positional
 * arguments are what is left, and parses numbers and times. take_option and take_flag remove only
 * the first match, while take_configuration_args removes every argument that starts with one of
 * its keys.
 */
#include "cli/options.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "cli/cli.hpp"
#include "core/profile_file.hpp"

namespace kro::cli {

// A missing name is not an error: the result is true and `present` is left as it was. The result
// is false only when the name is the last argument and has no value; a second copy of the option
// stays in `args`.
bool take_option(std::vector<std::string>& args, const std::string& name, std::string& value, bool& present) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return false;
        value = args[i + 1];
        present = true;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

bool take_flag(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

std::vector<std::string> take_configuration_args(std::vector<std::string>& args) {
    static constexpr std::string_view kKeys[] = {"ODBC=",     "USER=",         "PASSWORD=", "ODBC_CSS=",
                                                 "USER_CSS=", "PASSWORD_CSS=", "DATA="};
    std::vector<std::string> taken;
    for (auto it = args.begin(); it != args.end();) {
        const std::string upper = to_upper(*it);
        bool key = false;
        // Keys match by prefix after upper-casing, so "data=/x" is taken too; the taken arguments
        // keep their order.
        for (std::string_view k : kKeys) key = key || upper.starts_with(k);
        if (key) {
            taken.push_back(*it);
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool parse_time(const std::string& text, EpochTime& t) {
    if (parse_double(text, t)) return std::isfinite(t);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, used = 0;
    double seconds = 0.0;
    char separator = 0;
    // %n is not counted among the 7 conversions, and comparing it with the text size refuses any
    // trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%lf%n", &year, &month, &day, &separator, &hour, &minute,
                    &seconds, &used) != 7 ||
        static_cast<std::size_t>(used) != text.size() || (separator != 'T' && separator != ' '))
        return false;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > month_length(year, month) || hour > 23 ||
        hour < 0 || minute < 0 || minute > 59 || !(seconds >= 0.0 && seconds < 60.0))
        return false;
    t = calendar_to_time(year, month, day, hour, minute, seconds);
    return true;
}

bool parse_int(const std::string& text, int minimum, int maximum, int& value) {
    double v = 0.0;
    // Parsing goes through a double: "3.0" gives 3, "3.5" is refused, and both bounds are
    // inclusive.
    if (!parse_double(text, v) || !(v >= minimum && v <= maximum) || v != std::trunc(v)) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace kro::cli
