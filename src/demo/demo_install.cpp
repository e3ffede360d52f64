/*
 * Installs a demonstration dataset into the main database, the data folder and the user settings,
 * and checks whether a complete installation is present. install_demo checks the connection, the
 * settings file and the data folder. install then computes the arrivals and refuses when SITE or
 * ORIGIN hold same-named rows that are not demo rows. Next it replaces every demo row in one
 * transaction, writes and imports CSS waveforms, writes the event files and saves channel lists
 * and windows. demo_installed checks the marked rows, the calibration count and the size of each
 * stored waveform file.
 */
#include "demo/demo_install.hpp"

#include <algorithm>
#include <filesystem>

#include "core/config.hpp"
#include "core/profile_file.hpp"
#include "data/css_import.hpp"
#include "data/file_list.hpp"
#include "data/file_store.hpp"
#include "data/waveform_reader.hpp"
#include "db/database.hpp"
#include "db/events.hpp"
#include "db/filelist.hpp"
#include "db/other_tables.hpp"
#include "db/stations.hpp"
#include "demo/css_folder.hpp"
#include "demo/demo_event.hpp"
#include "demo/demo_response.hpp"
#include "demo/demo_waveforms.hpp"
#include "location/geometry.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// native_path is applied first. A '/' is added only when the base is non-empty and does not
// already end with one, so an empty folder gives sub alone.
std::string folder_path(const std::string& data_folder, std::string_view sub) {
    std::string base = native_path(data_folder);
    if (!base.empty() && base.back() != '/') base += '/';
    return base + std::string(sub);
}

// A NULL description never counts as demo text; a present one counts only when it ends with
// kDemoMark.
bool is_demo_text(const std::optional<std::string>& descr) {
    return descr && descr->size() >= kDemoMark.size() && descr->ends_with(kDemoMark);
}

// The trimmed name is compared with each demo station's sta through iequals.
bool is_demo_station(std::string_view name) {
    for (const DemoStation& st : demo_stations())
        if (iequals(trim(name), st.sta)) return true;
    return false;
}

// Rows of the same names that the demo did not write: the installation
// must not replace them.
Status check_name_clashes(Database& db) {
    // A SITE row blocks the install only when its station has a demo name and its description
    // lacks the demo mark. The check runs before write_rows, so nothing is deleted when it fails.
    for (const SiteRow& row : read_sites(db.main()))
        if (row.sta && is_demo_station(*row.sta) && !is_demo_text(row.descr))
            return Status::failure("Station " + trim(*row.sta) +
                                   " is already in SITE and is not a demo station: the demo was not installed "
                                   "(nothing was changed)");
    // Any ORIGIN row with the demo event id whose comment differs from kDemoOriginComment blocks
    // the install, including a NULL comment, which is read as empty.
    for (const OriginRow& row : read_origins(db.main(), db.comment_column(), std::string(kDemoEventId)))
        if (row.comment.value_or("") != kDemoOriginComment)
            return Status::failure("The event " + std::string(kDemoEventId) +
                                   " is already in ORIGIN and is not the demo event: the demo was not installed "
                                   "(nothing was changed)");
    return {};
}

// Keeps, in arrival order, the stations whose distance is at most max_distance; a.station is an
// index into demo_stations().
std::string member_list(const std::vector<DemoArrival>& arrivals, double max_distance) {
    std::vector<std::string> members;
    for (const DemoArrival& a : arrivals)
        if (a.distance <= max_distance) members.push_back(demo_stations()[static_cast<std::size_t>(a.station)].sta);
    return join_member_list(members);
}

// Map regions of the demo's area: the seismically active zones around the
// network (south, west, north, east corners in degrees).
struct DemoRegion {
    const char* name;
    double south, west, north, east;
};
// Each name gets kDemoMark appended when inserted into CONTREG, so the like-pattern delete in the
// next install removes these rows.
constexpr DemoRegion kDemoRegions[] = {
    {"Inn valley, Eastern Alps", 47.0, 10.5, 47.6, 12.5},
    {"Swabian Jura (Albstadt)", 48.0, 8.7, 48.5, 9.3},
    {"Upper Rhine Graben", 47.5, 7.5, 49.5, 8.5},
    {"Vogtland and West Bohemia", 50.0, 12.0, 50.5, 12.7},
    {"Friuli", 46.0, 12.8, 46.5, 13.5},
    {"Lower Rhine Embayment", 50.6, 5.9, 51.2, 6.9},
};

// SITE, SITECHAN, NETWORKS, CALIBRATION, CONTREG and ORIGIN in one transaction.
// The CALIBRATION rows (poles and zeros and the AFR table of every demo
// channel) are marked by their network so a reinstall replaces only them.
constexpr std::string_view kDemoCalibrationNetwork = "KRO demo";

// Everything runs inside one Transaction: if any execute throws, the Transaction destructor rolls
// back and the earlier demo rows stay. Old rows are selected by the mark suffix on DESCR or NAME,
// by the two demo network names, the demo event id and the calibration network.
void write_rows(Database& db, const std::vector<DemoArrival>& arrivals) {
    Connection& main = db.main();
    const DbTimestamp now = local_now();
    // The leading '%' makes LIKE match any text that ends with kDemoMark.
    const std::string mark_pattern = "%" + std::string(kDemoMark);
    Transaction transaction(main);
    main.execute("delete from SITECHAN where DESCR like ?", {mark_pattern});
    main.execute("delete from SITE where DESCR like ?", {mark_pattern});
    for (std::string_view name : {kDemoNetworkName, kDemoNearNetworkName})
        main.execute("delete from NETWORKS where NETNAME=?", {std::string(name)});
    delete_origin(main, std::string(kDemoEventId));
    main.execute("delete from CALIBRATION where NETWORK=?", {std::string(kDemoCalibrationNetwork)});
    main.execute("delete from CONTREG where NAME like ?", {mark_pattern});
    for (const DemoRegion& r : kDemoRegions)
        insert_region(main, RegionRow{r.south, r.west, r.north, r.east, r.name + std::string(kDemoMark)});

    const std::string fap = demo_fap_text();
    // nindex numbers the stations 1, 2, 3 and so on, in demo_stations() order.
    int number = 1;
    for (const DemoStation& st : demo_stations()) {
        SiteRow site;
        site.sta = st.sta;
        site.ngroups = 1;
        site.elev = st.elev;
        site.lat = st.lat;
        site.lon = st.lon;
        site.descr = st.place + std::string(kDemoMark);
        site.lddate = now;
        site.nindex = number++;
        insert_site(main, site);
        // The angles below treat the channels by index: 0 is vertical (vang 0), 1 points north
        // (hang 0, vang 90), 2 points east (hang 90, vang 90).
        for (std::size_t c = 0; c < kDemoChannels.size(); ++c) {
            SiteChanRow chan;
            chan.sta = st.sta;
            chan.sps = kDemoSps;
            chan.ngroup = 1;
            chan.chan = std::string(kDemoChannels[c]);
            chan.chanindex = static_cast<int>(c);
            chan.descr = st.place + " " + std::string(kDemoChannels[c]) + std::string(kDemoMark);
            chan.hang = c == 2 ? 90.0 : 0.0;  // Z and N point north, E east
            chan.vang = c == 0 ? 0.0 : 90.0;  // from the vertical
            chan.lddate = now;
            chan.calibfile = demo_afr_file_name(st.sta, kDemoChannels[c]);
            insert_sitechan(main, chan);  // coordinates NULL: the station's
            // Each channel gets one CALIBRATION row with the same FAP text and poles and zeros, a
            // fixed start date and a NULL end date. STA and CHAN match the SITECHAN row just
            // inserted.
            main.execute(
                "insert into CALIBRATION (NETWORK, STA, LOCATION, CHAN, STARTDATE, ENDDATE, FAP, SAC) "
                "values (?, ?, ?, ?, ?, ?, ?, ?)",
                {std::string(kDemoCalibrationNetwork), st.sta, "00", std::string(kDemoChannels[c]),
                 DbTimestamp{2000, 1, 1, 0, 0, 0}, std::optional<DbTimestamp>{}, fap, std::string(demo_poles_zeros())});
        }
    }

    // A limit of 180.0 keeps every arrival whose distance is at most 180. The near network copies
    // this row, lddate included, and narrows the list to kDemoNearDistance.
    NetworkRow all;
    all.netname = std::string(kDemoNetworkName);
    all.netlist = member_list(arrivals, 180.0);
    all.lddate = now;
    insert_network(main, all);
    NetworkRow near = all;
    near.netname = std::string(kDemoNearNetworkName);
    near.netlist = member_list(arrivals, kDemoNearDistance);
    insert_network(main, near);

    OriginRow origin;
    origin.eventid = std::string(kDemoEventId);
    origin.lat = kDemoEvent.lat;
    origin.lon = kDemoEvent.lon;
    origin.depth = kDemoEvent.depth;
    origin.origintime = kDemoEvent.origin;
    origin.lddate = now;
    origin.comment = std::string(kDemoOriginComment);
    // The comment goes into whichever column db.comment_column() names. commit is the last step,
    // so an exception before it leaves nothing of this install in the database.
    insert_origin(main, db.comment_column(), origin);
    transaction.commit();
}

std::vector<CssChannel> demo_css_channels(const std::vector<DemoArrival>& arrivals) {
    // Samples per channel are record seconds times the sample rate, truncated; for example 60 s at
    // 100 sps gives 6000.
    const auto count = static_cast<std::size_t>(kDemoRecordSeconds * kDemoSps);
    std::vector<CssChannel> channels;
    for (const DemoArrival& a : arrivals) {
        DemoTraces traces = demo_traces(a, kDemoEvent, demo_record_start(), count, kDemoSps);
        // The pointers let the loop move each component out of traces by channel index, so z, n, e
        // must line up with the order of kDemoChannels.
        std::vector<std::int32_t>* components[] = {&traces.z, &traces.n, &traces.e};
        for (std::size_t c = 0; c < kDemoChannels.size(); ++c) {
            CssChannel ch;
            ch.sta = demo_stations()[static_cast<std::size_t>(a.station)].sta;
            ch.chan = std::string(kDemoChannels[c]);
            ch.time = demo_record_start();
            ch.samprate = kDemoSps;
            // A broadband velocity recorder of about 0.6 counts per nm/s:
            // 0.265 nm of displacement per count at 1 s.
            ch.calib = kDemoCalib;
            ch.calper = 1.0;
            ch.samples = std::move(*components[c]);
            channels.push_back(std::move(ch));
        }
    }
    return channels;
}

// The vertical channel of every station, nearest to the event first: one
// screen of traces on which the onsets line up by distance; and the three
// components of the two nearest stations. Every channel (the horizontals
// too) gets the event's time window.
Status write_user_settings(SettingsTree& settings, const std::vector<DemoArrival>& arrivals) {
    // stable_sort keeps arrivals of equal distance in their input order, so the channel list is
    // the same on every install.
    std::vector<DemoArrival> by_distance = arrivals;
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const DemoArrival& a, const DemoArrival& b) { return a.distance < b.distance; });
    std::vector<ChannelListEntry> entries;
    for (const DemoArrival& a : by_distance)
        entries.push_back({demo_stations()[static_cast<std::size_t>(a.station)].sta, std::string(kDemoChannels[0])});
    if (Status s = write_profile(settings, profile_key(kDemoChannelList), entries); !s) return s;
    std::vector<ChannelListEntry> three_components;
    // Takes the first two stations by distance, or fewer when there are fewer arrivals, each with
    // every demo channel.
    for (std::size_t i = 0; i < 2 && i < by_distance.size(); ++i)
        for (std::string_view chan : kDemoChannels)
            three_components.push_back(
                {demo_stations()[static_cast<std::size_t>(by_distance[i].station)].sta, std::string(chan)});
    if (Status s = write_profile(settings, profile_key(kDemoThreeComponentList), three_components); !s) return s;
    // A window is stored for every demo station and channel, not only for those with arrivals; the
    // first failing store ends the function.
    for (const DemoStation& st : demo_stations())
        for (std::string_view chan : kDemoChannels)
            if (Status s = store_channel_window(settings, st.sta, chan, demo_window_start(), kDemoWindowSeconds); !s)
                return s;
    return {};
}

// The clash check runs before write_rows, so a clash changes nothing. The rows are committed
// before any file is written, so a later failure leaves them in place and only the returned Status
// reports it.
Status install(Database& db, SettingsTree& user_settings, const TravelTimeTables& tables,
               const std::string& data_folder, DemoInstallReport& report) {
    std::vector<DemoArrival> arrivals;
    if (Status s = demo_arrivals(tables, kDemoEvent, arrivals); !s) return s;
    if (Status s = check_name_clashes(db); !s) return s;
    write_rows(db, arrivals);

    report.css_folder = folder_path(data_folder, kDemoCssFolder);
    // A failed write is reworded here. The import reports its own errors through the messenger,
    // which is why its failure message points to the message above. files_imported is set before
    // stopped_by_error is checked.
    if (Status s = write_css_folder(report.css_folder, "demo.wfdisc", demo_css_channels(arrivals)); !s)
        return Status::failure("The demo waveforms could not be written: " + s.message());
    const CssImportResult imported = import_css_folder(report.css_folder, demo_station_table(), data_folder,
                                                       db.main(), *db.context().messenger);
    report.files_imported = imported.files_written;
    if (imported.stopped_by_error)
        return Status::failure("The demo waveforms could not be imported into the file store (see the message "
                               "above)");

    DemoEventFiles files;
    if (Status s = write_demo_event_files(folder_path(data_folder, kDemoFolder), tables, &files); !s) return s;
    report.arr_path = files.arr_path;
    report.station_path = files.station_path;

    if (Status s = write_user_settings(user_settings, arrivals); !s)
        return Status::failure("The demo channel list could not be saved: " + s.message());
    // Channels are stations times channels per station; for example 10 stations with 3 channels
    // give 30.
    report.stations = static_cast<int>(demo_stations().size());
    report.channels = report.stations * static_cast<int>(kDemoChannels.size());
    return {};
}

}  // namespace

// These checks return before anything is written. Only DbError is caught and turned into a Status;
// other exceptions propagate. With a null report the results go to a local that is then dropped.
Status install_demo(Database& db, SettingsTree& user_settings, const TravelTimeTables& tables,
                    const std::string& data_folder, DemoInstallReport* report) {
    if (!db.main_connected()) return Status::failure("The main database is not connected: the demo was not installed");
    if (user_settings.unreadable())
        return Status::failure("The settings file \"" + user_settings.path() +
                               "\" exists but could not be read, so the demo channel list cannot be saved: the demo "
                               "was not installed");
    if (trim(native_path(data_folder)).empty())
        return Status::failure("No data folder is configured: the demo was not installed");
    DemoInstallReport local;
    try {
        const Status s = install(db, user_settings, tables, data_folder, report ? *report : local);
        return s;
    } catch (const DbError& e) {
        return Status::failure(std::string("The demo was not installed: ") + e.what());
    }
}

// Any DbError gives false instead of an exception. The settings key is checked first, so no query
// runs when the key is missing.
bool demo_installed(Database& db, const SettingsTree& user_settings, const std::string& data_folder) {
    if (!db.main_connected() || !user_settings.key_exists(profile_key(kDemoChannelList))) return false;
    try {
        int sites = 0;
        for (const SiteRow& row : read_sites(db.main()))
            if (row.sta && is_demo_station(*row.sta) && is_demo_text(row.descr)) ++sites;
        // The number of marked demo SITE rows must equal the number of demo stations exactly, so
        // both a missing row and an extra one give false.
        if (sites != static_cast<int>(demo_stations().size())) return false;
        bool origin = false;
        for (const OriginRow& row : read_origins(db.main(), db.comment_column(), std::string(kDemoEventId)))
            origin = origin || row.comment.value_or("") == kDemoOriginComment;
        if (!origin) return false;
        // Installations before the AFR tables came need them.
        Statement responses(db.main());
        responses.execute("select count(*) from CALIBRATION where NETWORK=? and FAP is not null",
                          {std::string(kDemoCalibrationNetwork)});
        const int expected = static_cast<int>(demo_stations().size() * kDemoChannels.size());
        // count(*) must equal stations times channels. Calibration rows without FAP are not
        // counted, so an installation that lacks them reads as not installed.
        if (!responses.fetch() || responses.integer(1).value_or(0) != expected) return false;
        // The cursor is closed before the segment queries that follow on the same connection.
        responses.close_cursor();
        const EpochTime t1 = demo_window_start();
        // The minimum store file size is the header plus four bytes per sample; for example a
        // 64-byte header with 60 s at 100 sps needs 64 + 24000 bytes.
        const auto bytes = static_cast<std::uintmax_t>(kStoreHeaderSize + 4 * kDemoRecordSeconds * kDemoSps);
        for (const DemoStation& st : demo_stations())
            for (std::string_view chan : kDemoChannels) {
                // Selects the segments of each channel at the window start (t1 to t1); only the
                // first row's stored path is checked.
                const auto rows = select_segments(db.main(), st.sta, std::string(chan), t1, t1);
                if (rows.empty() || !rows.front().cpath) return false;
                std::error_code ec;
                // file_size with an error_code does not throw: on error it sets ec and returns
                // static_cast<uintmax_t>(-1), so ec is tested as well as the size.
                if (fs::file_size(join_stored_path(data_folder, *rows.front().cpath), ec) < bytes || ec) return false;
            }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace kro
