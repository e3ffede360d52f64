#pragma once
// The rows of the phase-list window without the widget: the 19 column
// titles, the texts of one pick's row (the fill rule and its in-place
// refresh variant), the row's state image, and the header sorts.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/station_table.hpp"
#include "phases/phase_names.hpp"
#include "phases/seismic_phase.hpp"

namespace kro {

enum class PhaseColumn {
    Station, Channel, Phase, Arrival, Time, Residual, Amplitude, Period, Azimuth, BackAzimuth,
    Distance, Mb, Ms, Mplp, Mpsp, Mwa, Class, Coda, Mcoda
};
inline constexpr int kPhaseListColumns = 19;

// "Station", "Channel", ..., "Mcoda" in column order.
const std::array<std::string_view, kPhaseListColumns>& phase_list_titles();

// The state image of a row: included; else not included for an own pick;
// else a predicted mark.
enum class RowState { Included, NotIncluded, Predicted };
RowState row_state(const SEISMIC_PHASE& pick);

// Fill: the texts of a new row. Refresh: the texts written over an existing
// row, where the onset letter is "I" for impulsive and "E" for every other
// onset, and amplitude and period have six decimals.
enum class RowPass { Fill, Refresh };
using PhaseRowTexts = std::array<std::string, kPhaseListColumns>;
PhaseRowTexts phase_row_texts(const SEISMIC_PHASE& pick, const StationTable& stations, const PhaseNameTable& names,
                              RowPass pass = RowPass::Fill);

// "hh:mm:ss.cc dd/mm/yyyy" of an arrival time rounded to the nearest hundredth.
std::string arrival_time_text(double time);

// Whether a click on the column's header reorders the rows.
bool column_sorts(PhaseColumn column);
// Orders the picks ascending by the column (stable): station name then
// time; channel name then station name then time; phase name; time;
// distance with the picks at a positive distance first, those at distance
// 0 next and those without a distance (negative) last. Other columns leave
// the order as it is.
void sort_phase_rows(std::vector<const SEISMIC_PHASE*>& rows, PhaseColumn column, const StationTable& stations,
                     const PhaseNameTable& names);

// The columns whose cells may be edited in place: "Azimuth", "Back Azim.",
// the distance and the five station magnitudes.
bool column_editable(PhaseColumn column);

// Takes the text typed into an editable cell into the pick. Azimuth: a
// number makes the azimuth valid, an empty text sets it to -1 and invalid;
// distance and magnitudes: a number, or -1 for an empty text; the back
// azimuth is never changed. Gives the cell's new text, or nothing (and the
// pick unchanged) when the text is neither empty nor a finite number.
std::optional<std::string> apply_cell_edit(SEISMIC_PHASE& pick, PhaseColumn column, std::string_view text);

// Column widths as the configuration keeps them: decimal pixels joined by
// ",". Reading gives one entry per listed width, nothing for a width that
// is not a positive whole number (that column keeps its width); a shorter
// list sets only the leading columns.
std::vector<std::optional<int>> parse_column_widths(std::string_view text);
std::string column_widths_text(const std::vector<int>& widths);

}  // namespace kro
