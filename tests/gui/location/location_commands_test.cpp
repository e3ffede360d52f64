// Locating the demo event's picks from the workstation's commands: both
// locators find the known hypocentre and the confirmed results reach the
// picks; a start point from which no location can be trusted is reported
// and changes nothing; the hypocentre typed by hand and the recalculation.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/events/hypocentre_parameters_dialog.hpp"
#include "gui/location/location_commands.hpp"
#include "gui/location/location_dialogs.hpp"
#include "location/station_file.hpp"
#include "phases/arr_file.hpp"

namespace kro {

namespace fs = std::filesystem;

namespace {
// Runs LocationCommands on a bare CommandDispatcher without a main frame. init loads the demo
// stations, tables and 26 picks, installs the commands and replaces both choosers with lambdas, so
// no dialog opens. The start chooser returns the start member, which tests edit before
// dispatching. The results chooser copies the solution into shown and returns the comment the
// event is checked to carry. shown therefore stays empty whenever a run ends before the results
// step.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";
constexpr double kTrueLatitude = 47.5;
constexpr double kTrueLongitude = 11.0;
}  // namespace

class LocationCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    CommandDispatcher dispatcher;
    std::unique_ptr<LocationCommands> commands;
    // Optional, because a chooser returning none means the start was cancelled.
    std::optional<LocatorStart> start;
    std::optional<LocationSolution> shown;

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-location-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        QVERIFY(read_station_file(kDemo + "/event/stations.txt", ws->stations).ok());
        ws->travel_times.load(kDemo + "/tables");
        std::string arr;
        QVERIFY(read_whole_file(kDemo + "/event/demo.arr", arr).ok());
        ArrReadReport report;
        read_arr_text(arr, ws->stations, ws->travel_times.names, ws->event.picks, report);
        QCOMPARE(ws->event.picks.count(), 26);
        ws->event.size_station_values(ws->stations.count());
        commands = std::make_unique<LocationCommands>(*ws, dispatcher, nullptr);
        commands->install();
        start = LocatorStart{};
        // Offset 0.1 degree from the true epicentre in each coordinate, so the locators must move
        // to it.
        start->latitude = 47.4;
        start->longitude = 11.1;
        start->depth = 10.0;
        start->origin_time = 1623467860.0;
        shown.reset();
        commands->choosers().start = [this] { return start; };
        commands->choosers().results = [this](const LocationSolution& s, const std::vector<std::string>&) {
            shown = s;
            return std::optional<std::string>("located");
        };
    }
    void cleanup() {
        commands.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void both_locators_find_the_demo_hypocentre() {
        // Each pair is a command id and whether that locator gives an ellipse. The hypocentre and
        // shown are reset each round so the second locator's checks cannot pass on the first one's
        // results.
        for (const auto& [id, svd] : {std::pair{32723, false}, std::pair{33197, true}}) {
            ws->event.hypocentre = Hypocentre{};
            shown.reset();
            QVERIFY(dispatcher.dispatch(Receiver::Waveform, id));
            QVERIFY2(shown.has_value(), messenger.boxes.empty() ? "" : messenger.boxes.back().text.c_str());
            const Hypocentre& h = ws->event.hypocentre;
            QVERIFY(h.defined);
            QVERIFY(std::abs(h.latitude - kTrueLatitude) < 0.03);   // 3 km
            QVERIFY(std::abs(h.longitude - kTrueLongitude) < 0.04);
            QVERIFY(std::abs(h.depth - 10.0f) < 3.0f);
            QCOMPARE(ws->event.comment, std::string("located"));
            QCOMPARE(shown->ellipse.major_km >= 0.0, svd);  // only the SVD locator gives an ellipse
            // The residuals and distances reached the picks.
            for (int i = 0; i < ws->event.picks.count(); ++i) {
                const SEISMIC_PHASE& p = *ws->event.picks.phase_at(i);
                QVERIFY(p.residual_valid);
                QVERIFY(std::abs(p.residual) < 0.5f);
                QVERIFY(p.distance > 0.0f);
            }
        }
    }

    void an_untrustworthy_location_is_reported_and_changes_nothing() {
        ws->event.hypocentre = Hypocentre{};
        const Hypocentre before = ws->event.hypocentre;
        start->latitude = 0.0;  // every regional curve ends long before the stations
        start->longitude = 0.0;
        for (const int id : {32723, 33197}) {
            messenger.boxes.clear();
            QVERIFY(dispatcher.dispatch(Receiver::Waveform, id));
            // shown was reset in init and is set only by the results chooser, so the report comes
            // before any result.
            QVERIFY(!shown.has_value());
            QCOMPARE(messenger.boxes.size(), std::size_t(1));
            QVERIFY2(messenger.boxes[0].text.find("not every pick has a travel time") != std::string::npos,
                     messenger.boxes[0].text.c_str());
            QCOMPARE(ws->event.hypocentre.defined, before.defined);
            QCOMPARE(ws->event.hypocentre.latitude, before.latitude);
        }
        // Cancelled start point: nothing runs.
        commands->choosers().start = [] { return std::optional<LocatorStart>(); };
        messenger.boxes.clear();
        // Called directly: a cancelled start makes locate return false without any box.
        QVERIFY(!commands->locate(false));
        QVERIFY(messenger.boxes.empty());
    }

    void the_start_point_dialog_refuses_numbers_out_of_range() {
        // Built with true, so depth is fixed from the start, and the unchanged fields give a valid
        // start.
        StartPointDialog dialog(ws->event.hypocentre, true, nullptr);
        QVERIFY(dialog.fix_depth()->isChecked());
        std::string problem;
        QVERIFY(dialog.start(problem).has_value());
        // Above 90, NaN, empty, overflowing and trailing text; each is refused and the problem
        // names latitude.
        for (const char* bad : {"95", "nan", "", "1e400", "12abc"}) {
            dialog.latitude()->setText(bad);
            QVERIFY2(!dialog.start(problem).has_value(), bad);
            QVERIFY(problem.find("latitude") != std::string::npos);
        }
    }

    void hypocentre_by_hand_and_recalculation() {
        HypocentreParametersDialog dialog(ws->event, nullptr);
        dialog.latitude()->setText("47.5");
        dialog.longitude()->setText("11");
        dialog.depth()->setText("10");
        dialog.comment()->setText("by hand");
        std::string problem;
        QVERIFY(dialog.apply(ws->event, problem));
        QVERIFY(ws->event.hypocentre.defined);
        QCOMPARE(ws->event.comment, std::string("by hand"));
        dialog.depth()->setText("");
        QVERIFY(!dialog.apply(ws->event, problem));  // two of three
        // The refused apply leaves the hypocentre from the first apply in place.
        QVERIFY(ws->event.hypocentre.defined);

        // The origin time is set here for the recalculation; the first pick's residual then stays
        // under 0.2 s.
        ws->event.hypocentre.origin_time = 1623467862.0;
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33195));
        const SEISMIC_PHASE& first = *ws->event.picks.phase_at(0);
        QVERIFY(first.residual_valid);
        QVERIFY(std::abs(first.residual) < 0.2f);
        // With no defined hypocentre the recalculation still dispatches but reports one box.
        ws->event.hypocentre.defined = false;
        messenger.boxes.clear();
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33195));
        QCOMPARE(messenger.boxes.size(), std::size_t(1));
    }

    void residual_lines_have_their_layout() {
        QCOMPARE(residual_line("FUR", "Pg", -0.25), std::string("FURPg -00:00:0.25"));
        // 3725.5 s is 1 h, 2 min and 5.5 s, giving "+01:02:5.50"; the station and phase names are
        // joined with no space.
        QCOMPARE(residual_line("BUG", "Sn", 3725.5), std::string("BUGSn +01:02:5.50"));
    }
};

}  // namespace kro

QTEST_MAIN(kro::LocationCommandsTest)
#include "location_commands_test.moc"
