/*
 * Saves the current event and its stored picks to the CSS 3.0 database. save_event_css first draws
 * every identifier it will need (the ORID, then per stored pick an ARID, a COMMID when commented,
 * and an AMPID and MAGIDs when an amplitude was measured), and returns on the first failure before
 * any row is written. Inside one transaction it then updates or inserts the ORIGIN row, deletes
 * the rows of picks earlier associated with that origin, and writes each stored pick's rows. The
 * ids vector is filled in the order the write loop walks event.picks, so both loops must skip
 * exactly the same picks.
 */
#include "exchange/css_database.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "core/time.hpp"
#include "db/database.hpp"
#include "db/next_id.hpp"
#include "db/odbc.hpp"
#include "exchange/css_codes.hpp"
#include "location/geometry.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

constexpr const char* kAuthor = "KRO";
constexpr std::size_t kRemarkLength = 255;

// The identifiers one pick's rows carry, drawn before anything is written.
struct PickIds {
    // Each identifier stays -1 until drawn; a fresh PickIds is made on every save, so amplitude
    // and magnitude rows get new identifiers each time.
    int ampid = -1;  // with a measured amplitude
    int mb_magid = -1;
    int ms_magid = -1;
};

double finite_or(double value, double otherwise) { return std::isfinite(value) ? value : otherwise; }

// -1 is taken as no magnitude, as is a non-finite value.
bool has_magnitude(float m) { return std::isfinite(m) && m != -1.0f; }
bool measured(const SEISMIC_PHASE& p) { return p.amplitude_measured != 0; }
bool stored(const SEISMIC_PHASE& p) { return p.own != 0; }

// Draws `key` into `id` when it is missing; false, after the message, when
// the counter gives nothing.
bool draw(Database& db, const char* key, int& id, const char* message, Messenger& messenger) {
    // An identifier the pick already carries is kept, so a pick saved before keeps its ARID and
    // COMMID.
    if (id >= 0) return true;
    id = next_id(db, key);
    if (id >= 0) return true;
    messenger.message_box(message, kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    return false;
}

void write_origin(Connection& c, const CurrentEvent& event, int nass, int ndef, const DbTimestamp& now) {
    const Hypocentre& h = event.hypocentre;
    const bool defined = h.defined;
    // Undefined or non-finite hypocentre fields fall back to the markers 90, 180 and 900, and the
    // time to 0.
    const double lat = defined ? finite_or(h.latitude, 90.0) : 90.0;
    const double lon = defined ? finite_or(h.longitude, 180.0) : 180.0;
    const double depth = defined ? finite_or(h.depth, 900.0) : 900.0;
    const double time = defined && is_valid_time(h.origin_time) ? h.origin_time : 0.0;
    const std::optional<double> mb =
        std::isfinite(event.mb) && event.mb != kNoEventMagnitude ? std::optional<double>(event.mb) : std::nullopt;
    const std::optional<double> ms =
        std::isfinite(event.ms) && event.ms != kNoEventMagnitude ? std::optional<double>(event.ms) : std::nullopt;

    Statement look(c);
    look.execute("select ORID from ORIGIN where ORID=?", {event.orid});
    const bool exists = look.fetch();
    // The cursor is closed before other statements run on the same connection.
    look.close_cursor();

    if (exists) {
        // Parameters are appended in the order their placeholders are appended. Example: a defined
        // hypocentre with mb and no ms gives "... LDDATE=?, JDATE=?, MB=? where ORID=?" with
        // twelve parameters; MB or MS not set here keep their stored values.
        std::string sql = "update ORIGIN set LAT=?, LON=?, DEPTH=?, TIME=?, NASS=?, NDEF=?, COMMID=-1, "
                          "ALGORITHM=?, AUTH=?, LDDATE=?";
        DbParams params{lat, lon, depth, time, nass, ndef, kAuthor, kAuthor, now};
        if (defined) {
            sql += ", JDATE=?";
            params.emplace_back(css_jdate(time));
        }
        if (mb) {
            sql += ", MB=?";
            params.emplace_back(*mb);
        }
        if (ms) {
            sql += ", MS=?";
            params.emplace_back(*ms);
        }
        sql += " where ORID=?";
        params.emplace_back(event.orid);
        c.execute(sql, params);
        return;
    }
    // A new row: the columns a defined hypocentre brings get their no-value
    // markers; without one they stay null.
    const auto when_defined = [defined](auto value) {
        return defined ? std::optional<decltype(value)>(value) : std::nullopt;
    };
    // mb ? mb : ... yields the magnitude when present, else -999 for a defined hypocentre, else
    // null.
    c.execute("insert into ORIGIN (ORID, LAT, LON, DEPTH, TIME, JDATE, NASS, NDEF, EVID, NDP, GRN, SRN, ETYPE, "
              "DEPDP, DTYPE, MB, MBID, MS, MSID, ML, MLID, ALGORITHM, AUTH, COMMID, LDDATE) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?)",
              {event.orid, lat, lon, depth, time, when_defined(css_jdate(time)), nass, ndef, when_defined(-1),
               when_defined(0), when_defined(-1), when_defined(-1), when_defined(std::string("-")),
               when_defined(-999.0), when_defined(std::string()), mb ? mb : when_defined(-999.0), when_defined(-1),
               ms ? ms : when_defined(-999.0), when_defined(-1), when_defined(-999.0), when_defined(-1), kAuthor,
               kAuthor, now});
}

void delete_earlier_picks(Connection& c, int orid) {
    // ASSOC is deleted last because these subqueries find the arrivals through it.
    for (const char* table : {"AMPLITUDE", "ARRIVAL", "STAMAG"})
        c.execute(std::string("delete from ") + table + " where ARID in (select ARID from ASSOC where ORID=?)",
                  {orid});
    c.execute("delete from ASSOC where ORID=?", {orid});
}

void write_pick(Connection& c, const SEISMIC_PHASE& p, const PickIds& ids, PhaseListScope& scope, int orid,
                const DbTimestamp& now) {
    const std::string sta = station_name(scope.stations, p.station_index);
    const std::string chan = css_lower(channel_name(scope.stations, p.station_index, p.channel_index));
    const std::string phase = scope.names.phase_name(p.phase_index);
    const bool azimuth = p.azimuth_valid != 0;
    const bool amplitude = measured(p);
    // Example: amplitude 0.5 gives 500, and with period 1.0 LOGAT is log10(500), about 2.70. A
    // zero or negative period makes the logarithm non-finite, so -999 is written.
    const double amp_nm = amplitude ? finite_or(p.amplitude * 1000.0, -1.0) : -1.0;
    const double period = amplitude ? finite_or(p.period, -1.0) : -1.0;
    const double logat = amplitude ? finite_or(std::log10(amp_nm / period), -999.0) : -999.0;

    // The pick's own rows, whichever origin they were stored with before.
    for (const char* table : {"ARRIVAL", "AMPLITUDE", "STAMAG"})
        c.execute(std::string("delete from ") + table + " where ARID=?", {p.arid});
    c.execute("insert into ARRIVAL (STA, TIME, ARID, JDATE, STASSID, CHANID, CHAN, IPHASE, DELTIM, AZIMUTH, DELAZ, "
              "SLOW, DELSLO, EMA, RECT, AMP, PER, LOGAT, CLIP, FM, SNR, QUAL, AUTH, COMMID, LDDATE) "
              "values (?, ?, ?, ?, -1, -1, ?, ?, ?, ?, -1.0, -1.0, -1.0, ?, -1.0, ?, ?, ?, '-', ?, -1.0, ?, ?, -1, ?)",
              {sta, p.time, p.arid, css_jdate(p.time), chan, phase, finite_or(p.deltim, 0.0),
               azimuth ? finite_or(p.azimuth + 180.0, -1.0) : -1.0,
               azimuth ? finite_or(p.emergence_angle, -1.0) : -1.0, amp_nm, period, logat,
               css_first_motion(p.first_motion), css_onset_quality(p.onset), kAuthor, now});

    if (amplitude) {
        // An amplitude time of 0 or an invalid one falls back to the pick time.
        const double amptime = p.amplitude_time == 0.0 || !is_valid_time(p.amplitude_time) ? p.time : p.amplitude_time;
        c.execute("insert into AMPLITUDE (AMPID, ARID, PARID, CHAN, AMP, PER, AMPTIME, AMPTYPE, INARRIVAL, UNITS, "
                  "CLIP, LDDATE, AUTH, BANDW, DURATION, SNR, START_TIME) "
                  "values (?, ?, -1, ?, ?, ?, ?, 'A5/2', 'n', 'nm', '-', ?, ?, -1, -1, -1, -1)",
                  {ids.ampid, p.arid, chan, amp_nm, period, amptime, now, kAuthor});
        const auto stamag = [&](const char* magtype, int magid, float magnitude) {
            c.execute("insert into STAMAG (MAGTYPE, MAGID, STA, ORID, ARID, AMPID, EVID, MAGDEF, AUTH, DELTA, "
                      "MAGNITUDE, MAGRES, MMODEL, PHASE, UNCERTAINTY) "
                      "values (?, ?, ?, ?, ?, ?, -1, '-', ?, -1, ?, 0.0, '-', ?, -1)",
                      {magtype, magid, sta, orid, p.arid, ids.ampid, kAuthor, static_cast<double>(magnitude), phase});
        };
        // Magnitude rows are written only with a measured amplitude, the only case in which their
        // MAGIDs were drawn.
        if (has_magnitude(p.mb)) stamag("mb", ids.mb_magid, p.mb);
        if (has_magnitude(p.ms)) stamag("ms", ids.ms_magid, p.ms);
    }

    // Distance and azimuths between the station and a defined hypocentre.
    double delta = -1.0, seaz = -1.0, esaz = -999.0;
    const Hypocentre& h = scope.event.hypocentre;
    // delta -1, seaz -1 and esaz -999 remain when the hypocentre is undefined, the station index
    // is out of range, or distance_azimuth fails.
    if (h.defined && p.station_index >= 0 && p.station_index < scope.stations.count()) {
        const auto& s = scope.stations.at(p.station_index);
        DistanceAzimuth d;
        if (distance_azimuth(s.lat, s.lon, h.latitude, h.longitude, d)) {
            delta = d.distance;
            // Negative azimuths are wrapped into 0..360: -30 becomes 330.
            seaz = d.azimuth < 0.0 ? d.azimuth + 360.0 : d.azimuth;
            esaz = d.back_azimuth < 0.0 ? d.back_azimuth + 360.0 : d.back_azimuth;
        }
    }
    c.execute("insert into ASSOC (ARID, ORID, STA, PHASE, BELIEF, DELTA, SEAZ, ESAZ, TIMERES, TIMEDEF, AZRES, AZDEF, "
              "SLORES, SLODEF, EMARES, WGT, VMODEL, COMMID, LDDATE) "
              "values (?, ?, ?, ?, -1, ?, ?, ?, 0.0, 'd', -999.0, 'n', -99999.0, 'n', -999.0, ?, 'JB', -1, ?)",
              {p.arid, orid, sta, phase, delta, seaz, esaz, p.weight_class / 5.0, now});

    // Only commented picks drew a COMMID; the remark is cut to 255 characters.
    if (!p.comment.empty())
        c.execute("insert into REMARK (COMMID, LINENO, REMARK, LDDATE) values (?, 1, ?, ?)",
                  {p.commid, p.comment.substr(0, kRemarkLength), now});
}

}  // namespace

Status save_event_css(Database& db, PhaseListScope scope) {
    // Without a connection it returns before drawing anything and without a message box.
    if (!db.css_connected()) return Status::failure("The CSS 3.0 database is not connected");
    CurrentEvent& event = scope.event;
    Messenger& messenger = scope.messenger;
    const Status no_identifier = Status::failure("No new identifier could be drawn from the counters");

    // -1 marks an event never saved; on a failed draw it is set back so a later save draws again.
    if (event.orid == -1) {
        event.orid = next_orid(db);
        if (event.orid < 0) {
            event.orid = -1;
            messenger.message_box("Error getting new ORID", kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
            return no_identifier;
        }
    }
    std::vector<PickIds> ids;
    int nass = 0, ndef = 0;
    for (SEISMIC_PHASE& p : event.picks) {
        if (!stored(p)) continue;
        ++nass;
        // Every stored pick counts in NASS, only those with the included flag in NDEF.
        if (p.included != 0) ++ndef;
        if (!draw(db, "arid", p.arid, "Error getting ARID", messenger)) return no_identifier;
        if (!p.comment.empty() && !draw(db, "commid", p.commid, "Error getting COMMID", messenger))
            return no_identifier;
        // Entries are added only for stored picks, after their ARID and COMMID draws, matching the
        // write loop below.
        PickIds& pick_ids = ids.emplace_back();
        if (!measured(p)) continue;
        if (!draw(db, "ampid", pick_ids.ampid, "Error getting AMPID", messenger)) return no_identifier;
        if (has_magnitude(p.mb) && !draw(db, "magid", pick_ids.mb_magid, "Error getting MAGID", messenger))
            return no_identifier;
        if (has_magnitude(p.ms) && !draw(db, "magid", pick_ids.ms_magid, "Error getting MAGID", messenger))
            return no_identifier;
    }

    // One timestamp serves as LDDATE of every row written in this save.
    const DbTimestamp now = local_now();
    try {
        Connection& c = db.css();
        Transaction transaction(c);
        write_origin(c, event, nass, ndef, now);
        delete_earlier_picks(c, event.orid);
        std::size_t next = 0;
        for (const SEISMIC_PHASE& p : event.picks)
            if (stored(p)) write_pick(c, p, ids[next++], scope, event.orid, now);
        // Commit is reached only when every statement succeeded; a DbError jumps past it.
        transaction.commit();
    } catch (const DbError& e) {
        // The same text goes both to the message box and to the returned status.
        messenger.message_box(e.what(), "Database error", MessageIcon::Error, MessageButtons::Ok);
        return Status::failure(e.what());
    }
    return {};
}

}  // namespace kro
