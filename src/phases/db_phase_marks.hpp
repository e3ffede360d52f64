#pragma once
// Phase marks read back from the ARRIVAL table of the main database for
// display on one channel only ("Draw phase marks from DB"). They are never
// edited, located or saved.

#include <string>
#include <string_view>
#include <vector>

#include "db/odbc.hpp"

namespace kro {

struct PHASELIST {
    double time = 0.0;  // arrival time, epoch seconds
    std::string phase;  // phase name, at most 15 characters
};

using CPhasesArray = std::vector<PHASELIST>;

inline constexpr std::string_view kPhaseMarksReadError = "Error reading eventlist !";

// The stored picks of a channel with arrival times in [start, end] (epoch
// seconds), in the order the database gives them. Rows without a time or
// phase are skipped. Throws DbError with the driver's text.
CPhasesArray read_phase_marks(Connection& connection, double start, double end, const std::string& sta,
                              const std::string& chan);

// Appends a mark read from a row; the phase name is cut to 15 characters
// and its trailing blanks removed.
void append_phase_mark(CPhasesArray& marks, double time, std::string_view phase);

}  // namespace kro
