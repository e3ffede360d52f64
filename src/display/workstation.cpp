/*
 * Loads the run's shared data into the members on request, and fills the current event from the
 * main database or a phase file. The event methods read `stations` and the travel-time names, so
 * those should be loaded first. reload_stations leaves the station table empty while the main
 * database is disconnected.
 */
#include "display/workstation.hpp"

#include <filesystem>

#include "data/station_loader.hpp"
#include "db/next_id.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

Workstation::Workstation(AppContext& ctx) : context(ctx), database(ctx), source(database, ctx.settings) {
    // Each new arid for a pick is asked from the database at the moment it is needed, through the
    // captured `this`.
    event.picks.set_arid_source([this] { return next_arid(database); });
}

void Workstation::load_travel_time_tables() {
    const std::string folder = travel_time_folder(context.settings);
    std::error_code ec;
    // The error_code form makes a failing check return false instead of throwing, and the tables
    // then stay as they were.
    if (std::filesystem::is_directory(folder, ec)) travel_times.load(folder);
}

void Workstation::load_calibration_table() {
    // Cleared first, so a missing or unusable file leaves no earlier table behind.
    calibration = CalibrationTable{};
    const std::string path = calibration_table_path(context.ini, context.settings.program_folder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    if (Status s = calibration.load(path); !s) context.messenger->warning("Calibration table " + path + ": " + s.message());
}

void Workstation::open_data(EpochTime now) {
    database.open_at_startup();
    reload_stations(now);
}

void Workstation::reload_stations(EpochTime now) {
    stations = StationTable{};
    if (!database.main_connected()) return;
    // The table is loaded first: loading it starts a new table, groups included.
    load_station_table(database.main(), stations, *context.messenger, now);
    load_station_groups(database.main(), stations, *context.messenger);
    // Sized after loading, so the event's per-station values match the new station count.
    event.size_station_values(stations.count());
}

void Workstation::open_event(const std::string& event_id, const std::string& phase_file) {
    PhaseListScope scope{event, stations, travel_times.names, context.notifier, *context.messenger};
    if (!event_id.empty() && database.main_connected()) {
        event.event_id = event_id;
        load_phases_from_main(database, scope);
    }
    // The phase file is read only when the database gave no picks, including when that step was
    // skipped.
    if (event.picks.count() == 0 && !phase_file.empty()) read_phase_file(phase_file, scope, false);
}

bool Workstation::load_event_from_database(const std::string& identifier, const std::string& comment) {
    if (!database.main_connected()) {
        context.messenger->error("The main database is not connected");
        return false;
    }
    // On failure, only the identifier, comment and orid set below are restored from this copy.
    const CurrentEvent before_choice = event;
    event.event_id = identifier;
    event.comment = comment;
    event.orid = -1;
    PhaseListScope scope{event, stations, travel_times.names, context.notifier, *context.messenger};
    if (load_phases_from_main(database, scope)) return true;
    event.event_id = before_choice.event_id;
    event.comment = before_choice.comment;
    event.orid = before_choice.orid;
    return false;
}

}  // namespace kro
