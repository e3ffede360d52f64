/*
 * Moves picks and hypocentres between the event in memory and three sources: the main database's
 * arrival and origin rows, a CSS 3.0 database found by orid, and arr files. arrival_row and
 * pick_from_arrival convert between a pick and a row by looking up station, channel and phase
 * names in the tables. Each load first builds the picks in a local vector and replaces the event's
 * picks only after everything was read. A failed load therefore leaves the event unchanged, and a
 * successful one always sends the picks-changed and hypocentre-changed notices. Saves draw orid
 * and arids first, then write inside a transaction. A DbError is shown to the user and returned as
 * a failure.
 */
#include "phases/phase_storage.hpp"

#include <cmath>

#include "db/database.hpp"
#include "db/next_id.hpp"
#include "db/odbc.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

constexpr std::string_view kDatabaseErrorCaption = "Database error";

// Removes trailing blanks and tabs from database texts and event ids, so padded values still match
// the tables and keys.
std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An exact, case-sensitive match. The first station with that name wins.
int station_by_name(const StationTable& stations, const std::string& name) {
    for (int s = 0; s < stations.count(); ++s)
        if (stations.at(s).name == name) return s;
    return -1;
}

int slot_by_name(const StationTable& stations, int station, const std::string& name, bool ignore_case) {
    // This early return keeps an empty name from matching a slot whose channel name is empty.
    if (name.empty()) return -1;
    for (int c = 0; c < kChannelSlots; ++c) {
        const std::string slot = channel_name(stations, station, c);
        if (ignore_case ? same_ignoring_case(slot, name) : slot == name) return c;
    }
    return -1;
}

// The key of a pick named by station, channel and phase; nothing when one
// of them is not in the tables.
std::optional<PhaseKey> key_by_names(const StationTable& stations, const PhaseNameTable& names,
                                     const std::optional<std::string>& sta, const std::optional<std::string>& chan,
                                     const std::optional<std::string>& phase, bool channel_ignoring_case) {
    // A missing station, channel or phase column means there is no key.
    if (!sta || !chan || !phase) return std::nullopt;
    const int s = station_by_name(stations, trim_right(*sta));
    if (s < 0) return std::nullopt;
    // The channel can only be looked up after the station is found, because slot names belong to a
    // station. Case is ignored only when the caller asks for it; the CSS load does.
    const int c = slot_by_name(stations, s, trim_right(*chan), channel_ignoring_case);
    const int p = names.phase_index(trim_right(*phase));
    if (c < 0 || p < 0) return std::nullopt;
    return PhaseKey{s, c, p};
}

// Gives '\0' for a missing or empty text, so the letter checks below fall through to their
// defaults.
char first_char(const std::optional<std::string>& text) { return text && !text->empty() ? (*text)[0] : '\0'; }

template <typename T>
std::optional<T> when(bool present, T value) {
    // Turns a value into a database null when its "present" condition is false.
    return present ? std::optional<T>(value) : std::nullopt;
}

void show_database_error(Messenger& messenger, const std::string& text) {
    messenger.message_box(text, kDatabaseErrorCaption, MessageIcon::Error, MessageButtons::Ok);
}

void announce_load(PhaseListScope& scope) {
    // Both notices go out on every load, even when only picks changed (arr files), so every
    // listener refreshes.
    scope.notifier.notify_picks_changed();
    scope.notifier.notify_hypocentre_changed();
}

// Replaces (or extends) the event's picks; each pick without an arid draws one.
void take_picks(KROPhases& picks, const std::vector<SEISMIC_PHASE>& loaded, bool add) {
    if (!add) picks.clear();
    // insert_phase replaces any pick with the same key, so if `loaded` has two rows with one key,
    // the later row is the one kept. With `add`, a loaded pick replaces an existing pick of the
    // same key.
    for (const SEISMIC_PHASE& p : loaded) picks.insert_phase(p);
}

}  // namespace

std::string event_key(const std::string& event_id) { return trim_right(event_id); }

ArrivalRow arrival_row(const SEISMIC_PHASE& p, const std::string& eventid, const StationTable& stations,
                       const PhaseNameTable& names, const DbTimestamp& lddate) {
    ArrivalRow r;
    r.eventid = eventid;
    r.sta = station_name(stations, p.station_index);
    r.chan = channel_name(stations, p.station_index, p.channel_index);
    r.iphase = names.phase_name(p.phase_index);
    r.itime = p.time;
    // Every onset other than impulsive is stored as "E".
    r.im_em = p.onset == kOnsetImpulsive ? "I" : "E";
    r.fm = std::string(1, first_motion_letter(p.first_motion));
    r.deltim = p.deltim;
    r.wgt = p.weight_class;
    r.flag = p.included;
    r.lddate = lddate;
    const bool azimuth = p.azimuth_valid != 0;
    // Azimuth, emergence angle and rectilinearity are written together, and only when the azimuth
    // is valid. Otherwise all three are null.
    r.azimuth = when<double>(azimuth, p.azimuth);
    r.ema = when<double>(azimuth, p.emergence_angle);
    r.rect = when<double>(azimuth, p.rectilinearity);
    const bool measured = p.amplitude_measured != 0;
    r.ampl = when<double>(measured, p.amplitude);
    r.per = when<double>(measured, p.period);
    r.amptime = when<double>(measured, p.amplitude_time);
    r.residuals = when<double>(p.residual_valid != 0, p.residual);
    r.arid = p.arid;
    // A distance of 0 or less, like a magnitude of 0 or less below, is written as null.
    r.dist = when<double>(p.distance > 0.0f, p.distance);
    r.mb = when(p.mb > 0.0f, p.mb);
    r.ms = when(p.ms > 0.0f, p.ms);
    r.mplp = when(p.mplp > 0.0f, p.mplp);
    r.mpsp = when(p.mpsp > 0.0f, p.mpsp);
    r.mwa = when(p.mwa > 0.0f, p.mwa);
    r.coda = when(p.coda > 0.0, p.coda);
    r.regclass = when(p.energy_class > 0.0, p.energy_class);
    r.mcoda = when(p.mcoda > 0.0, p.mcoda);
    r.chantype = p.channel_type;
    r.remark = p.remark;
    r.afiltype = p.amplitude_filter;
    r.pfiltype = p.picking_filter;
    return r;
}

std::optional<SEISMIC_PHASE> pick_from_arrival(const ArrivalRow& r, const StationTable& stations,
                                               const PhaseNameTable& names) {
    // The channel must match exactly here, unlike in the CSS load.
    const auto key = key_by_names(stations, names, r.sta, r.chan, r.iphase, false);
    // A row with an unknown name or a missing or invalid time yields no pick.
    if (!key || !r.itime || !is_valid_time(*r.itime)) return std::nullopt;
    SEISMIC_PHASE p;
    p.station_index = key->station;
    p.channel_index = key->channel;
    p.phase_index = key->phase;
    const char im = first_char(r.im_em);
    // Only 'I' or 'i' gives an impulsive onset. Anything else, including a missing value, gives
    // emergent.
    p.onset = im == 'I' || im == 'i' ? kOnsetImpulsive : kOnsetEmergent;
    p.first_motion = static_cast<std::uint8_t>(first_motion_from_letter(first_char(r.fm), kFirstMotionUnknown));
    if (r.residuals) {
        p.residual = static_cast<float>(*r.residuals);
        p.residual_valid = 1;
    }
    // Amplitude and period are taken only as a pair. A row with only one of them leaves the pick
    // unmeasured.
    if (r.ampl && r.per) {
        p.amplitude = static_cast<float>(*r.ampl);
        p.period = static_cast<float>(*r.per);
        p.amplitude_measured = 1;
    }
    if (r.amptime) p.amplitude_time = *r.amptime;
    p.included = r.flag.value_or(0) != 0 ? 1 : 0;
    p.deltim = r.deltim.value_or(0.0);
    // Weight classes above 4 are capped: a stored 7 reads as 4.
    if (r.wgt) p.weight_class = *r.wgt <= 4 ? *r.wgt : 4;
    if (r.azimuth) {
        p.azimuth = static_cast<float>(*r.azimuth);
        p.azimuth_valid = 1;
        if (r.ema) p.emergence_angle = static_cast<float>(*r.ema);
        if (r.rect) p.rectilinearity = static_cast<float>(*r.rect);
    }
    if (r.arid) p.arid = *r.arid;
    // A null distance becomes -1, the "no distance" value that the list shows as empty and sorts
    // last.
    p.distance = r.dist ? static_cast<float>(*r.dist) : -1.0f;
    if (r.mb) p.mb = *r.mb;
    if (r.ms) p.ms = *r.ms;
    if (r.mplp) p.mplp = *r.mplp;
    if (r.mpsp) p.mpsp = *r.mpsp;
    if (r.mwa) p.mwa = *r.mwa;
    if (r.coda) p.coda = *r.coda;
    if (r.regclass) p.energy_class = *r.regclass;
    if (r.mcoda) p.mcoda = *r.mcoda;
    p.channel_type = r.chantype.value_or("");
    p.remark = r.remark.value_or("");
    p.amplitude_filter = r.afiltype.value_or("");
    p.picking_filter = r.pfiltype.value_or("");
    // The time is set after everything else, through set_time, which also fills the calendar copy
    // of the time.
    p.set_time(*r.itime);
    // A stored included flag is cleared when the phase has no curve or its curve is not loaded.
    if (!names.may_include(p.phase_index)) p.included = 0;
    return p;
}

Status save_phases_to_main(Database& db, PhaseListScope scope, MainSaveReport* report) {
    CurrentEvent& event = scope.event;
    const std::string eventid = event_key(event.event_id);
    // With no event id, nothing is written and the user is told why.
    if (eventid.empty()) {
        scope.messenger.error("No event is chosen: the list of phases was not saved");
        return Status::failure("No event is chosen");
    }
    MainSaveReport local;
    // Callers may pass a null report; the counts then go into a local copy.
    MainSaveReport& out = report ? *report : local;
    // Identifiers are drawn before the transaction: a counter value once
    // given to a pick is never given again, even when the save fails.
    if (event.orid == -1) event.orid = next_orid(db);
    for (SEISMIC_PHASE& p : event.picks)
        if (p.own != 0 && p.arid < 0) p.arid = next_arid(db);
    const DbTimestamp now = local_now();
    try {
        Connection& c = db.main();
        Transaction transaction(c);
        // All of the event's arrival rows are deleted first, so picks removed in memory also
        // disappear from the database.
        delete_arrivals(c, eventid);
        out.rows = 0;
        for (const SEISMIC_PHASE& p : event.picks) {
            // Only own picks are stored. Other picks are not written back.
            if (p.own == 0) continue;
            insert_arrival(c, arrival_row(p, eventid, scope.stations, scope.names, now));
            ++out.rows;
        }
        const auto origins = read_origins(c, db.comment_column(), eventid);
        // The first origin row is updated, keeping the columns this does not set. If there is no
        // row, a new one is built from scratch.
        OriginRow origin = origins.empty() ? OriginRow{} : origins.front();
        origin.eventid = eventid;
        const Hypocentre& h = event.hypocentre;
        // An undefined hypocentre, or an origin time of 0 or less, leaves the stored values as
        // they were.
        if (h.defined) {
            origin.lat = h.latitude;
            origin.lon = h.longitude;
            origin.depth = h.depth;
        }
        if (h.origin_time > 0.0) origin.origintime = h.origin_time;
        origin.lddate = now;
        origin.orid = event.orid;
        origin.comment = event.comment;
        // kNoEventMagnitude leaves the stored magnitude and its uncertainty unchanged.
        if (event.mb != kNoEventMagnitude) {
            origin.mb = event.mb;
            origin.mbunc = event.mb_uncertainty;
        }
        if (event.ms != kNoEventMagnitude) {
            origin.ms = event.ms;
            origin.msunc = event.ms_uncertainty;
        }
        if (origins.empty()) insert_origin(c, db.comment_column(), origin);
        else update_origin(c, db.comment_column(), origin);
        transaction.commit();
    } catch (const DbError& e) {
        show_database_error(scope.messenger, e.what());
        return Status::failure(e.what());
    }

    return {};
}

bool load_event_origin(Database& db, CurrentEvent& event) {
    const auto origins = read_origins(db.main(), db.comment_column(), event_key(event.event_id));
    const OriginRow row = origins.empty() ? OriginRow{} : origins.front();
    // The comment changes only when a row exists. Otherwise the event keeps its own comment.
    if (!origins.empty()) event.comment = row.comment.value_or("");
    Hypocentre& h = event.hypocentre;
    // With no row, or null columns, the defaults are 45, 45, depth 5 and time 0. defined then
    // stays false, so these defaults are never taken for a located hypocentre.
    h.latitude = static_cast<float>(row.lat.value_or(45.0));
    h.longitude = static_cast<float>(row.lon.value_or(45.0));
    h.origin_time = row.origintime.value_or(0.0);
    h.depth = static_cast<float>(row.depth.value_or(5.0));
    h.defined = row.lat && row.lon && row.depth;
    // An event without a stored orid gets a new one from the counter right away.
    event.orid = row.orid ? *row.orid : next_orid(db);
    event.mb = static_cast<float>(row.mb.value_or(kNoEventMagnitude));
    event.ms = static_cast<float>(row.ms.value_or(kNoEventMagnitude));
    event.ms_uncertainty = static_cast<float>(row.msunc.value_or(kNoEventMagnitude));
    event.mb_uncertainty = static_cast<float>(row.mbunc.value_or(kNoEventMagnitude));
    return !origins.empty();
}

Status save_hypocentre_to_main(Database& db, const std::string& eventid, const HypocentreRecord& record,
                               Messenger& messenger) {
    if (!db.main_connected()) return Status::failure("The main database is not connected: the hypocentre was not saved");
    const std::string key = event_key(eventid);
    try {
        Connection& c = db.main();
        Transaction transaction(c);
        const auto origins = read_origins(c, db.comment_column(), key);
        // The save is refused before any update when no origin row exists. Only the caller sees
        // this failure; no message box is shown.
        if (origins.empty())
            return Status::failure("The event " + key +
                                   " has no ORIGIN row in the database: save its list of phases first");
        OriginRow origin = origins.front();
        origin.lat = record.latitude;
        origin.lon = record.longitude;
        origin.depth = record.depth;
        origin.origintime = record.origin_time;
        origin.lddate = local_now();
        origin.comment = record.comment;
        // Only position, depth, time, lddate, comment and orid are replaced. Other columns, such
        // as the magnitudes, keep their stored values.
        origin.orid = record.orid;
        update_origin(c, db.comment_column(), origin);
        transaction.commit();
    } catch (const DbError& e) {
        show_database_error(messenger, e.what());
        return Status::failure(e.what());
    }
    return {};
}

Status load_phases_from_main(Database& db, PhaseListScope scope, bool* found) {
    std::vector<SEISMIC_PHASE> loaded;
    bool has_origin = false;
    std::size_t arrivals = 0;
    try {
        const auto rows = read_arrivals(db.main(), event_key(scope.event.event_id));
        arrivals = rows.size();
        for (const ArrivalRow& row : rows)
            if (auto p = pick_from_arrival(row, scope.stations, scope.names)) loaded.push_back(std::move(*p));
        has_origin = load_event_origin(db, scope.event);
    } catch (const DbError& e) {
        scope.messenger.error(e.what());
        return Status::failure(e.what());
    }
    take_picks(scope.event.picks, loaded, false);
    // `found` counts raw arrival rows, so an event whose rows all failed to convert is still
    // reported as found.
    if (found) *found = has_origin || arrivals > 0;
    announce_load(scope);
    return {};
}

Status load_phases_from_css(Database& db, PhaseListScope scope, int orid) {
    if (!db.css_connected()) {
        scope.messenger.error("The CSS 3.0 database is not connected");
        return Status::failure("The CSS 3.0 database is not connected");
    }
    std::vector<SEISMIC_PHASE> loaded;
    std::optional<Hypocentre> hypocentre;
    float mb = kNoEventMagnitude, ms = kNoEventMagnitude;
    try {
        Statement s(db.css());
        // Only arrivals associated with `orid` through assoc are read.
        s.execute("select arrival.STA, arrival.CHAN, arrival.IPHASE, arrival.TIME, arrival.DELTIM, arrival.ARID, "
                  "arrival.AZIMUTH, arrival.SLOW, arrival.EMA, arrival.FM, arrival.AMP, arrival.PER, arrival.QUAL  "
                  "from arrival,assoc where arrival.arid=assoc.arid and assoc.orid=?",
                  {orid});
        while (s.fetch()) {
            const auto sta = s.text(1), chan = s.text(2), phase = s.text(3);
            const auto time = s.real(4), deltim = s.real(5);
            // ARID (column 6) and EMA (column 9) are read but their values are not kept.
            s.integer(6);
            const auto azimuth = s.real(7), slow = s.real(8);
            s.real(9);
            const auto fm = s.text(10);
            const auto amp = s.real(11), per = s.real(12);
            const auto qual = s.text(13);
            const auto key = key_by_names(scope.stations, scope.names, sta, chan, phase, true);
            if (!key || !time || !is_valid_time(*time)) continue;
            SEISMIC_PHASE p;
            p.station_index = key->station;
            p.channel_index = key->channel;
            p.phase_index = key->phase;
            p.set_time(*time);
            if (deltim) p.deltim = *deltim;
            // Only a positive amplitude that comes with a period counts. It is divided by 1000
            // when stored: 2500 becomes 2.5.
            if (amp && per && *amp > 0.0) {
                p.amplitude = static_cast<float>(*amp / 1000.0);
                p.period = static_cast<float>(*per);
                p.amplitude_measured = 1;
            }
            // An azimuth of -1 counts as missing.
            if (azimuth && *azimuth != -1.0) {
                p.azimuth = static_cast<float>(*azimuth);
                p.azimuth_valid = 1;
            }
            if (slow) {
                // The SLOW value is stored in apparent_velocity as it is, without conversion.
                p.apparent_velocity = static_cast<float>(*slow);
                p.velocity_valid = 1;
            }
            if (fm) {
                const char f = first_char(fm);
                // Only the lowercase letters c, d, u and r are accepted. Any other letter becomes
                // unknown.
                p.first_motion = f == 'c' || f == 'd' || f == 'u' || f == 'r'
                                     ? static_cast<std::uint8_t>(first_motion_from_letter(f, kFirstMotionUnknown))
                                     : kFirstMotionUnknown;
            }
            p.onset = static_cast<std::uint8_t>(onset_from_letter(first_char(qual), kOnsetEmergent));
            // CSS arrivals carry no weight class here, so every pick gets class 1.
            p.weight_class = 1;
            p.included = scope.names.may_include(p.phase_index) ? 1 : 0;
            loaded.push_back(std::move(p));
        }
        Statement o(db.css());
        o.execute("select lat, lon, depth, time, mb, ms from origin where orid=?", {orid});
        if (o.fetch()) {
            const auto lat = o.real(1), lon = o.real(2), depth = o.real(3), time = o.real(4);
            const auto omb = o.real(5), oms = o.real(6);
            // Returns `otherwise` both for null and for the column's "none" value, e.g. a lat of
            // -999 becomes 45.
            const auto value = [](const std::optional<double>& v, double none, double otherwise) {
                return v && *v != none ? *v : otherwise;
            };
            Hypocentre h;
            // defined needs only that all four columns are non-null, so a row holding -999 values
            // still counts as defined.
            h.defined = lat && lon && depth && time;
            h.latitude = static_cast<float>(value(lat, -999.0, 45.0));
            h.longitude = static_cast<float>(value(lon, -999.0, 45.0));
            h.depth = static_cast<float>(value(depth, -999.0, 0.0));
            h.origin_time = value(time, -9999999999.999, 0.0);
            hypocentre = h;
            mb = static_cast<float>(value(omb, -999.0, kNoEventMagnitude));
            ms = static_cast<float>(value(oms, -999.0, kNoEventMagnitude));
        }
    } catch (const DbError& e) {
        scope.messenger.error(e.what());
        return Status::failure(e.what());
    }
    take_picks(scope.event.picks, loaded, false);
    // When there is no origin row, the event's hypocentre and magnitudes stay as they were, while
    // its picks are still replaced.
    if (hypocentre) {
        scope.event.hypocentre = *hypocentre;
        scope.event.mb = mb;
        scope.event.ms = ms;
    }
    announce_load(scope);
    return {};
}

Status read_phase_file(const std::string& path, PhaseListScope scope, bool add, ArrReadReport* report) {
    // The file is read into a temporary list with no arid source, so arid -1 stays through
    // reading. Arids are drawn when take_picks inserts the picks into the event's list.
    KROPhases read;
    // A read failure returns before the event is touched, and no notices are sent.
    if (Status s = read_arr_file(path, scope.stations, scope.names, read, report); !s) return s;
    take_picks(scope.event.picks, std::vector<SEISMIC_PHASE>(read.begin(), read.end()), add);
    announce_load(scope);
    return {};
}

}  // namespace kro
