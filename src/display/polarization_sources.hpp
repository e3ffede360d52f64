#pragma once
// Where the polarization commands take their three components from, and
// where a three-component result goes: the names by which the dialogs name
// the data of a trace pane, and the pick that receives an azimuth.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "numerics/polarize.hpp"
#include "phases/kro_phases.hpp"

namespace kro {

// What a name resolves against: a pane's number (shown as "D<k>") and channel.
struct PaneIdentity {
    int number = 0;
    std::string sta;
    std::string chan;
};

// The data a component name stands for.
struct ComponentRef {
    std::size_t pane = 0;    // index into the panes given to resolve_component
    bool processed = false;  // the processed buffer rather than the raw series
};

// "d<k>" is the raw series of pane number k and "t<k>" its processed
// buffer; "STA:CHAN" and "STA:CHAN:t" name them by station and channel
// (the first pane showing that channel). Blanks around the name are
// ignored. Nothing when no shown pane matches.
std::optional<ComponentRef> resolve_component(std::string_view name, std::span<const PaneIdentity> panes);

// Gives the first pick named `phase_index` on one of `channels` (station
// index, slot; searched in that order) the polarization: the azimuth valid
// flag, the azimuth of approach (the azimuth of the principal direction in
// three dimensions, which weighs the horizontal motion by the vertical
// one), the emergence angle (exit angle), planarity and rectilinearity;
// the pick becomes this processing's own. Null when none of the channels
// has such a pick; nothing changes then.
SEISMIC_PHASE* store_polarization(KROPhases& picks, std::span<const std::pair<int, int>> channels, int phase_index,
                                  const PolarizationResult& result);

}  // namespace kro
