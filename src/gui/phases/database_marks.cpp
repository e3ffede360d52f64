/*
 * Connects the waveform window's panes to the main database. install() stores two lambdas in the
 * window's pane hooks, and each lambda calls back into this object, so the object must outlive any
 * use of those hooks. Each query first checks the window's display flag and the database
 * connection. It then turns the rows into times or pick marks.
 */
#include "gui/phases/database_marks.hpp"

#include "core/messenger.hpp"
#include "db/other_tables.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "phases/db_phase_marks.hpp"

namespace kro {

DatabaseMarks::DatabaseMarks(WaveformWindow& window, Workstation& workstation) : window_(window), ws_(workstation) {}

void DatabaseMarks::install() {
    PaneHooks& hooks = window_.pane_hooks();
    // The hooks capture this, which ties their use to this object's lifetime.
    hooks.system_events = [this](const ChannelDescription& c, EpochTime start, EpochTime end) {
        return system_events(c, start, end);
    };
    hooks.database_phases = [this](const ChannelDescription& c, EpochTime start, EpochTime end) {
        return stored_picks(c, start, end);
    };
}

std::vector<EpochTime> DatabaseMarks::system_events(const ChannelDescription& channel, EpochTime start,
                                                    EpochTime end) const {
    std::vector<EpochTime> times;
    if (!window_.flags().system_event_marks || !ws_.database.main_connected()) return times;
    try {
        for (const EventListRow& row : read_system_events(ws_.database.main(), start, end, channel.sta))
            if (row.tbegin) times.push_back(*row.tbegin);
    } catch (const DbError& e) {
        ws_.context.messenger->error(e.what());
    }
    return times;
}

std::optional<std::vector<PickMark>> DatabaseMarks::stored_picks(const ChannelDescription& channel, EpochTime start,
                                                                 EpochTime end) const {
    std::vector<PickMark> marks;
    if (!window_.flags().database_phase_marks || !ws_.database.main_connected()) return marks;
    try {
        for (const PHASELIST& m : read_phase_marks(ws_.database.main(), start, end, channel.sta, channel.chan)) {
            PickMark mark;
            mark.phase = m.phase;
            mark.time = m.time;
            marks.push_back(std::move(mark));
        }
    } catch (const DbError&) {
        ws_.context.messenger->error(kPhaseMarksReadError);
        return std::nullopt;
    }
    return marks;
}

}  // namespace kro
