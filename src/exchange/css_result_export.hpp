#pragma once
// Processing results of the main database as CSS 3.0 flat files
// (exchange/css_flat_files.hpp): the events of a time range, or one event,
// each with the picks of its ARRIVAL rows that name a known station,
// channel and phase, in time order. Events, arrivals and amplitudes are
// numbered from 1 across the export.
//
// Everything is read before anything is written: a database error gives a
// failure with the driver's text and writes no file.

#include <string>

#include "core/status.hpp"
#include "data/station_table.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class Database;

struct CssExportReport {
    int events = 0;
    int arrivals = 0;
    std::string base;  // the file names are "<base>.Origin" ...
};

// The events whose origin time or one of whose picks lies in [from, to]
// (epoch seconds, taken in whole seconds), the latest origin first; events
// without an orid or an event identifier are left out. Files
// "<from>-<to>.<table>" (css_range_base_name) in `folder`, written even
// when no event is found.
Status export_range_css_files(Database& db, const StationTable& stations, const PhaseNameTable& names, double from,
                              double to, const std::string& folder, const std::string& lddate,
                              CssExportReport* report = nullptr);

// The event `eventid`, files "<eventid>.<table>" in `folder`. Fails,
// writing nothing, when the main database holds neither an ORIGIN nor an
// ARRIVAL row of it.
Status export_event_css_files(Database& db, const StationTable& stations, const PhaseNameTable& names,
                              const std::string& eventid, const std::string& folder, const std::string& lddate,
                              CssExportReport* report = nullptr);

}  // namespace kro
