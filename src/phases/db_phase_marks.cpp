/*
 * Reads a channel's stored arrivals within a time window and turns each row into a display mark
 * through append_phase_mark, which trims the phase name.
 */
#include "phases/db_phase_marks.hpp"

#include "db/sql_values.hpp"

namespace kro {

CPhasesArray read_phase_marks(Connection& connection, double start, double end, const std::string& sta,
                              const std::string& chan) {
    Statement s(connection);
    // Both time bounds are passed through sql_micros before binding.
    s.execute("select itime,iphase from arrival where (itime between ? and ?) and sta=? and chan=?",
              {sql_micros(start), sql_micros(end), sta, chan});
    CPhasesArray marks;
    while (s.fetch()) {
        const auto time = s.real(1);
        const auto phase = s.text(2);
        if (time && phase) append_phase_mark(marks, *time, *phase);
    }
    return marks;
}

void append_phase_mark(CPhasesArray& marks, double time, std::string_view phase) {
    // substr copes with shorter names; "Pn   " becomes "Pn".
    std::string name(phase.substr(0, 15));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    marks.push_back(PHASELIST{time, std::move(name)});
}

}  // namespace kro
