/*
 * Resolves the names the polarization dialogs give for a component into a pane index plus a
 * raw-or-processed choice, and writes a polarization result into one pick. Names lose leading and
 * trailing blanks and tabs, then are tried as "d<k>" or "t<k>" pane numbers and otherwise as
 * station and channel parts split at colons. The pick search walks the channel list in order and
 * stops at the first pick found.
 */
#include "display/polarization_sources.hpp"

#include <algorithm>
#include <charconv>

namespace kro {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// At most six digits keeps the value below 1000000, so from_chars cannot overflow an int. Signs,
// inner blanks or any other character give nothing.
std::optional<int> pane_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

}  // namespace

std::optional<ComponentRef> resolve_component(std::string_view name, std::span<const PaneIdentity> panes) {
    name = trimmed(name);
    // A name whose rest is all digits is settled here as a pane number and never tried as a
    // station, so an unknown number gives nothing. "d1a" has no all-digit rest and goes on to the
    // colon test.
    if (name.size() >= 2 && (name[0] == 'd' || name[0] == 't')) {
        if (const auto number = pane_number(name.substr(1))) {
            for (std::size_t i = 0; i < panes.size(); ++i)
                if (panes[i].number == *number) return ComponentRef{i, name[0] == 't'};
            return std::nullopt;
        }
    }
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view sta = name.substr(0, colon);
    std::string_view chan = name.substr(colon + 1);
    bool processed = false;
    // Only a third part of exactly "t" is accepted: "STA:CHAN:x" or "STA:CHAN:t:u" give nothing.
    if (const auto second = chan.find(':'); second != std::string_view::npos) {
        if (chan.substr(second + 1) != "t") return std::nullopt;
        processed = true;
        chan = chan.substr(0, second);
    }
    // Station and channel must match character for character, case included; the first pane in
    // order wins.
    for (std::size_t i = 0; i < panes.size(); ++i)
        if (panes[i].sta == sta && panes[i].chan == chan) return ComponentRef{i, processed};
    return std::nullopt;
}

SEISMIC_PHASE* store_polarization(KROPhases& picks, std::span<const std::pair<int, int>> channels, int phase_index,
                                  const PolarizationResult& result) {
    // The first channel holding a pick of phase_index gets all five fields and the own flag. The
    // remaining channels are not looked at.
    for (const auto& [station, channel] : channels) {
        SEISMIC_PHASE* pick = picks.find_phase(station, channel, phase_index);
        if (!pick) continue;
        pick->azimuth_valid = 1;
        pick->azimuth = result.azimuth;
        pick->emergence_angle = result.exit_angle;
        pick->planarity = result.planarity;
        pick->rectilinearity = result.rectilinearity;
        pick->own = 1;
        return pick;
    }
    return nullptr;
}

}  // namespace kro
