#pragma once
// Files for two outside location programs. HYPO71 gets a phase file in its
// fixed-column card layout (one 79-character card per P pick, its S pick
// on the same card); the analyst runs HYPO71 himself. LSE gets the picks
// and the current origin as CSS 3.0 arrival and origin lines plus its
// configuration, in its own folder, and is started there.

#include <map>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "data/station_table.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

// "STA CHAN" in upper case -> the station code HYPO71 knows.
using Hypo71StationCodes = std::map<std::string, std::string>;

// Words of stations.71 taken three at a time: station, channel, code. An
// incomplete last triple is ignored.
Hypo71StationCodes parse_hypo71_station_codes(const std::string& text);
// The codes of `path`; empty when the file is missing or unreadable.
Hypo71StationCodes load_hypo71_station_codes(const std::string& path);

// The phases HYPO71 reads as P and as S: the direct and head waves of a
// local event as well as the plain names.
bool is_hypo71_p_phase(const std::string& name);  // P, Pg, Pn, Pb, P*
bool is_hypo71_s_phase(const std::string& name);  // S, Sg, Sn, Sb, S*

// One card per channel with a P-type pick, in list order of its earliest
// one, each 79 characters and CR LF; the S data come from the earliest
// S-type pick of the same station and channel. An S arrival 100 s or more
// after the P pick's minute cannot be written in the S seconds field and
// is left off.
std::string hypo71_phase_text(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                              const Hypo71StationCodes& codes);

// The three files LSE reads, named for earthquake number `number`, with
// the local time of writing `written` (epoch seconds) in their lddate.
struct LseFiles {
    std::string arrivals;       // "%08d.sds": one CSS 3.0 arrival line per pick
    std::string origin;         // "%08d.sdn": one CSS 3.0 origin line
    std::string configuration;  // "kro.lse.conf"
};
LseFiles lse_files(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                   EpochTime written_local);
// The file names within the folder for an earthquake number.
std::string lse_arrival_file_name(long number);
std::string lse_origin_file_name(long number);
inline constexpr const char* kLseConfigurationFileName = "kro.lse.conf";
// The program LSE runs as, in its folder, with its arguments.
inline constexpr const char* kLseProgramName = "LSE.EXE";
std::vector<std::string> lse_arguments(const std::string& number_text);

}  // namespace kro
