/*
 * Turns a lower-cased identifier into the variable it names. The shapes are tried in turn: the
 * three constants, 'current', a data set, the four trace prefixes and, last, a STA:CHAN name that
 * the sources confirm. The first match wins. A name that fails one shape falls through to the
 * next, so 'w40' is still tried as a channel before it is rejected.
 */
#include "dsp/formula/formula_names.hpp"

#include <array>
#include <utility>

namespace kro::formula {

namespace {

// The number that `digits` spells when it is decimal digits only and below
// `limit`.
std::optional<int> index_below(std::string_view digits, int limit) {
    if (digits.empty()) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping at the limit also keeps value from overflowing: for 'd123456789012' the scan
        // ends at 123, which is not below 24. Leading zeros pass, so 'w007' is data set 7.
        if (value >= limit) return std::nullopt;
    }
    return value;
}

std::optional<VariableName> channel_name(std::string_view name, const FormulaSources& sources) {
    const std::size_t first = name.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view station = name.substr(0, first);
    std::string_view channel = name.substr(first + 1);
    TraceView view = TraceView::Raw;
    // Only the first colon after the channel splits off a suffix, and the suffix must be exactly
    // 't', 's' or 'st'. A third colon, or any other suffix, makes the name no channel.
    if (const std::size_t second = channel.find(':'); second != std::string_view::npos) {
        const std::string_view suffix = channel.substr(second + 1);
        channel = channel.substr(0, second);
        if (suffix == "t")
            view = TraceView::Processed;
        else if (suffix == "s")
            view = TraceView::SelectedRaw;
        else if (suffix == "st")
            view = TraceView::SelectedProcessed;
        else
            return std::nullopt;
    }
    // Empty parts such as ':bhz' or 'abc:' are refused before the sources are asked.
    if (station.empty() || channel.empty() || !sources.has_channel(station, channel)) return std::nullopt;
    VariableName v;
    v.kind = VariableName::Kind::Channel;
    v.view = view;
    v.station = std::string(station);
    v.channel = std::string(channel);
    return v;
}

}  // namespace

std::optional<VariableName> parse_variable_name(std::string_view name, const FormulaSources& sources) {
    VariableName v;
    static constexpr std::array<std::pair<std::string_view, double>, 3> kConstants{
        {{"pi", kPi}, {"e", kE}, {"deg", kDegreesPerRadian}}};
    for (const auto& [constant, value] : kConstants) {
        if (name == constant) {
            v.constant = value;
            return v;
        }
    }
    if (name == "current") {
        v.kind = VariableName::Kind::Current;
        return v;
    }
    if (name.starts_with('w')) {
        if (const auto k = index_below(name.substr(1), kDataSets)) {
            v.kind = VariableName::Kind::DataSet;
            v.index = *k;
            return v;
        }
    }
    static constexpr std::array<std::pair<std::string_view, TraceView>, 4> kTracePrefixes{{
        {"d", TraceView::Raw},
        {"t", TraceView::Processed},
        {"sd", TraceView::SelectedRaw},
        {"st", TraceView::SelectedProcessed},
    }};
    // The prefixes cannot clash: 'sd3' does not start with 'd', and 'st3' does not start with 't'.
    for (const auto& [prefix, view] : kTracePrefixes) {
        if (!name.starts_with(prefix)) continue;
        if (const auto k = index_below(name.substr(prefix.size()), kTraces)) {
            v.kind = VariableName::Kind::Trace;
            v.index = *k;
            v.view = view;
            return v;
        }
    }
    return channel_name(name, sources);
}

}  // namespace kro::formula
