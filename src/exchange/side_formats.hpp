#pragma once
// The two compact phase-list formats other processing programs read: the
// short phase-list format (P-type arrivals with Ms and Mb, ended by "@@@@")
// and the summary-processing format (per station its P, Pg, S and Sg
// arrivals on the N-S, E-W and Z channels with the largest amplitudes and
// their periods, ended by "KKK"). Both are written only.

#include <string>

#include "data/station_table.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

// The picks whose phase-name index is 0, 2 or 3 (P, PKiKP and PKPdf in the
// built-in phase-name table) are the P-type picks of both formats.
bool is_p_type_phase(int phase_index);

// The origin time when the hypocentre is defined, else the earliest
// arrival among the included P-type picks, else 0.
EpochTime side_format_reference_time(const CurrentEvent& event);

std::string short_phase_list_text(const CurrentEvent& event, const StationTable& stations);
std::string summary_phase_list_text(const CurrentEvent& event, const StationTable& stations,
                                    const PhaseNameTable& names);

}  // namespace kro
