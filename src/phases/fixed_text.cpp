#include "phases/fixed_text.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kro {

namespace {

std::string pad(std::string text, int width) {
    if (width > 0 && static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// The "C" locale for strtod_l: '.' as the decimal separator whatever the
// process locale, which stays untouched.
locale_t c_numeric_locale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string format_fixed(double value, int precision, int width) {
    if (std::isnan(value)) return pad("nan", width);
    if (std::isinf(value)) return pad(value < 0 ? "-inf" : "inf", width);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return pad(std::string(buffer, result.ptr), width);
}

std::string format_int(long value, int width) { return pad(std::to_string(value), width); }

std::optional<double> scan_number(std::string_view text, std::size_t max_chars) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string_view field = text.substr(at, max_chars);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ptr == field.data()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Which way it left the range decides between an infinity and 0,
        // as strtod tells; the text it matched is plain decimal.
        const std::string matched(field.data(), ptr);
        return ::strtod_l(matched.c_str(), nullptr, c_numeric_locale());
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace kro
