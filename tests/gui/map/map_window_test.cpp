// The map window on the demo network: the station-group filter, the start
// point of the location from the context menu, redrawing on notifications,
// the coastline file and relief pictures, printing, and a handler for every
// command of the map.

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "display/workstation.hpp"
#include "gui/events/hypocentre_parameters_dialog.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/location_dialogs.hpp"
#include "gui/map/map_commands.hpp"
#include "gui/map/map_window.hpp"
#include "gui/widgets/qt_messenger.hpp"
#include "location/station_file.hpp"
#include "map/map_file.hpp"
#include "phases/arr_file.hpp"

namespace kro {

namespace fs = std::filesystem;

namespace {
// Root of the demo network's data under the folder given by KRO_SOURCE_DIR; init reads the station
// file, the travel-time tables and an .arr file of picks from it.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";

// Keeps the scene's order of stations, so a comparison also checks the order in which a group's
// members come out.
std::vector<std::string> names_of(const MapScene& scene) {
    std::vector<std::string> names;
    for (const MapStation& s : scene.stations) names.push_back(s.name);
    return names;
}

// Both sides are masked with 0xffffff, so the alpha byte that QImage::pixel puts in the top byte
// never takes part; every pixel is visited, so the cost grows with width times height.
int pixels_of(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++n;
    return n;
}
}  // namespace

// init builds a fresh temporary folder, workstation and main frame for each test and cleanup tears
// them down, so no test sees another's picks, files or settings.
class MapWindowTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records the message boxes and status texts the context is given; tests read messenger.boxes
    // to see what a command reported.
    RecordingMessenger messenger;
    // Handed to build_main_frame and set unattended in init, so the frame does not stop on its own
    // dialogs while the tests run.
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    // The frame works on ws and ctx, which is why cleanup resets the frame first, then the
    // workstation, then the context.
    std::unique_ptr<MainFrame> frame;

    // Dereferences without a check, so it relies on build_main_frame having created the map's
    // command family.
    MapCommands& commands() { return *frame->family<MapCommands>(); }
    MapWindow& map() { return commands().window(); }
    // Sends the command through the frame's dispatcher to the map receiver and returns what
    // run_command reports.
    bool run(int id) { return frame->run_command(Receiver::Map, id); }

private Q_SLOTS:
    void init() {
        // The process id in the name keeps concurrent runs of this binary apart; remove_all first
        // clears what an aborted run left behind.
        folder = fs::temp_directory_path() / ("kro-map-window-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Reset for each test, so boxes from an earlier test never satisfy a check such as
        // !messenger.boxes.empty().
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        // KRO.INI and the program folder both point into the temporary folder; the coastline test
        // writes map.pnt there and expects the relief names to lie there too.
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.program_folder = folder.string() + "/";
        ws = std::make_unique<Workstation>(*ctx);
        QVERIFY(read_station_file(kDemo + "/event/stations.txt", ws->stations).ok());
        ws->travel_times.load(kDemo + "/tables");
        std::string arr;
        QVERIFY(read_whole_file(kDemo + "/event/demo.arr", arr).ok());
        ArrReadReport report;
        read_arr_text(arr, ws->stations, ws->travel_times.names, ws->event.picks, report);
        // Sized after the picks are read, so the event's per-station values match the station
        // count.
        ws->event.size_station_values(ws->stations.count());
        // Near names two stations of the file; Lower names the same two in lower case, which the
        // group test uses to show that members match case-sensitively.
        ws->stations.groups() = {{"Near", {"FUR", "WET"}}, {"Lower", {"fur", "wet"}}};
        frame = build_main_frame(*ctx, quiet, ws.get());
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Run after the window is exposed; the next check needs the map window to have been laid
        // out larger than 200 by 200 pixels.
        frame->run_command(Receiver::Frame, 32707);
        QVERIFY(map().width() > 200 && map().height() > 200);
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void every_command_of_the_map_has_a_handler() {
        // QVERIFY2 prints the id, so a failure names the command that lacks a handler.
        for (const int id : {104, 113, 114, 116, 117, 118, 119, 120, 121, 140, 32723, 33041, 33043, 33044, 33053,
                             33054, 33185})
            QVERIFY2(frame->dispatcher().handles(Receiver::Map, id), qPrintable(QString::number(id)));
        // After command 116 the view's longitude width must be 240 degrees, and command 104 must
        // restore a view equal to a default-constructed MapView.
        QVERIFY(run(116));
        QCOMPARE(map().view().lon_width, 240.0f);
        QVERIFY(run(104));
        QVERIFY(map().view() == MapView{});
    }

    void a_station_group_shows_only_its_members() {
        // Taken once, so every scene in this test is built for the same size and only the group
        // differs.
        const QSize size = map().size();
        QCOMPARE(names_of(map().scene(size)).size(), std::size_t(13));
        // Chosen in the tool bar's list, which the map filled when it became active.
        auto* list = frame->toolbar("MAP")->findChild<QComboBox*>(QString::number(kStationGroupListId));
        QVERIFY(list);
        // Three entries: Seismic stations first, then the groups in the order init gave them, so
        // index 1 is Near.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QString("Seismic stations"));
        list->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // user's choice would emit it.
        Q_EMIT list->activated(1);
        QCOMPARE(map().station_group_text(), std::string("Near"));
        QCOMPARE(names_of(map().scene(size)), (std::vector<std::string>{"FUR", "WET"}));
        // Member names count case-sensitively.
        map().choose_station_group("Lower");
        QVERIFY(names_of(map().scene(size)).empty());
        // Choosing the all-stations entry by its text gives group index -1, meaning no filter, and
        // all 13 stations come back.
        map().choose_station_group("Seismic stations");
        QCOMPARE(map().station_group(), -1);
        QCOMPARE(names_of(map().scene(size)).size(), std::size_t(13));
    }

    void the_context_point_becomes_the_start_point_of_the_location() {
        RecordingObserver observer;
        ctx->notifier.subscribe(&observer);
        int asked = 0;
        // Replaces the hypocentre-parameters dialog with a counter that accepts at once, so no
        // modal dialog opens and the test can tell whether it was asked.
        commands().choosers().parameters = [&asked](HypocentreParametersDialog&) {
            ++asked;
            return true;
        };
        // In the margin: nothing.
        map().set_context_point(QPoint(1, 1));
        QVERIFY(run(33054));
        QCOMPARE(asked, 0);
        QVERIFY(!ws->event.hypocentre.defined);

        const PlotRect plot = map().plot();
        // A point inside the plot, 50 pixels right of and 40 pixels above its centre, so
        // context_location yields a geographic point.
        const QPoint at((plot.left + plot.right) / 2 + 50, screen_y(plot, (plot.bottom + plot.top) / 2) - 40);
        map().set_context_point(at);
        // What the map itself reports for that point; the command must store these coordinates
        // within 1e-3 degrees and send exactly one hypocentre notification.
        const auto expected = map().context_location();
        QVERIFY(expected);
        QVERIFY(run(33054));
        QCOMPARE(asked, 1);
        const Hypocentre& h = ws->event.hypocentre;
        QVERIFY(h.defined);
        QVERIFY(std::fabs(h.latitude - expected->latitude) < 1e-3);
        QVERIFY(std::fabs(h.longitude - expected->longitude) < 1e-3);
        QCOMPARE(observer.hypocentre, 1);
        // The locator's start-point dialog starts from there.
        StartPointDialog start(h, false);
        QVERIFY(std::fabs(start.latitude()->text().toDouble() - expected->latitude) < 1e-3);
        QVERIFY(std::fabs(start.longitude()->text().toDouble() - expected->longitude) < 1e-3);
        // Unsubscribed before the observer goes out of scope, since the notifier holds a pointer
        // to it.
        ctx->notifier.unsubscribe(&observer);
    }

    void notifications_redraw_the_azimuths() {
        const QRgb red = qRgb(255, 0, 0);
        // With every azimuth invalid, the red pixels counted next form the baseline of a picture
        // without azimuth lines.
        for (int i = 0; i < ws->event.picks.count(); ++i) ws->event.picks.phase_at(i)->azimuth_valid = 0;
        ctx->notifier.notify_picks_changed();
        const int before = pixels_of(map().picture(), red);
        SEISMIC_PHASE* pick = ws->event.picks.phase_at(0);
        QVERIFY(pick);
        // One valid azimuth of 200 degrees; the notification alone must redraw the map, adding
        // more than 300 red pixels.
        pick->azimuth_valid = 1;
        pick->azimuth = 200.0f;
        ctx->notifier.notify_picks_changed();
        const int with_line = pixels_of(map().picture(), red);
        QVERIFY2(with_line > before + 300, qPrintable(QString("%1 -> %2").arg(before).arg(with_line)));
        // Command 33053 switches the azimuth lines off: it ends unchecked and the red count falls
        // back exactly to the baseline.
        QVERIFY(run(33053));
        QVERIFY(!frame->dispatcher().checked(33053));
        QCOMPARE(pixels_of(map().picture(), red), before);
    }

    void coastline_mode_draws_the_map_file_and_relief_names_its_files() {
        // A shoreline along the equator from 100 W to 100 E.
        std::vector<MapRecord> line;
        // Longitudes are stored in minutes at latitude 0: 100 W becomes -6000 and 100 E 6000; only
        // the first record starts the coastline, the rest continue it.
        for (int lon = -100; lon <= 100; lon += 10)
            line.push_back({lon == -100 ? kMapCoastStart : kMapContinue, 0, static_cast<std::int16_t>(lon * 60)});
        // Written into the program folder set in init, which is where coastline mode reads
        // map.pnt.
        QVERIFY(write_file_atomically((folder / "map.pnt").string(), encode_map_records(line)).ok());
        const PlotRect plot = map().plot();
        // x and y give the screen pixel where the equator meets 45 E, which lies on the line just
        // written.
        const int y = screen_y(plot, latitude_to_y(map().view(), plot, 0.0));
        const int x = longitude_to_x(map().view(), plot, 45.0);
        const QRgb black = qRgb(0, 0, 0);
        // Not black before coastline mode; after command 33043, which ends checked while 33044
        // does not, the same pixel is black.
        QVERIFY((map().picture().pixel(x, y) & 0xffffff) != (black & 0xffffff));
        QVERIFY(run(33043));
        QVERIFY(frame->dispatcher().checked(33043));
        QVERIFY(!frame->dispatcher().checked(33044));
        QCOMPARE(map().picture().pixel(x, y) & 0xffffff, black & 0xffffff);

        // Command 33041 reports in a box the relief files it uses; only the names map00.bmp and
        // map08.bmp in the program folder are checked.
        QVERIFY(run(33041));
        QVERIFY(!messenger.boxes.empty());
        const std::string& text = messenger.boxes.back().text;
        QVERIFY2(text.find((folder / "map00.bmp").string()) != std::string::npos, text.c_str());
        QVERIFY2(text.find((folder / "map08.bmp").string()) != std::string::npos, text.c_str());
    }

    // The window paints ground and overlay on two cores and lays one over
    // the other: the picture must be the one a single painter makes, but
    // for a unit of rounding where smoothed text edges are blended.
    void layered_picture_equals_one_painter() {
        std::vector<MapRecord> lines;
        for (int lon = -170; lon <= 170; lon += 5) {
            // A zigzag coast in minutes; C++ truncates the negative modulo, so lon -170 gives -34
            // % 7 = -6, then -9 * 600 = -5400 (90 S), and lon 10 gives 2 - 3 = -1, i.e. -600 (10
            // S).
            const auto lat = static_cast<std::int16_t>(((lon / 5) % 7 - 3) * 600);
            lines.push_back({lon == -170 ? kMapCoastStart : kMapContinue, lat, static_cast<std::int16_t>(lon * 60)});
        }
        // A border at 10 E (600 minutes), from 80 S to 80 N in steps of 4 degrees.
        for (int lat = -80; lat <= 80; lat += 4)
            lines.push_back({lat == -80 ? kMapBorderStart : kMapContinue, static_cast<std::int16_t>(lat * 60), 600});
        QVERIFY(write_file_atomically((folder / "map.pnt").string(), encode_map_records(lines)).ok());
        // Coastline mode, so scene() includes the map file's lines.
        QVERIFY(run(33043));
        for (int i = 0; i < ws->event.picks.count(); ++i) {
            ws->event.picks.phase_at(i)->azimuth_valid = 1;
            // Spreads the azimuths (37 times i, modulo 360) so lines cross both layers in many
            // directions.
            ws->event.picks.phase_at(i)->azimuth = static_cast<float>(37 * i % 360);
        }
        // A large size, odd sizes and a very flat one, where layers must still line up exactly.
        for (const QSize size : {QSize(1600, 900), QSize(333, 257), QSize(120, 9)}) {
            MapScene scene = map().scene(size);
            // An added region, so region drawing is compared as well.
            scene.regions.push_back({-40.0f, -60.0f, 40.0f, 60.0f});
            QImage layered(size, QImage::Format_RGB32);
            paint_map_image(layered, scene);
            QImage single(size, QImage::Format_RGB32);
            QPainter painter(&single);
            paint_map(painter, scene);
            // The painter must end before the image's pixels are read.
            painter.end();
            // The largest difference in any colour channel over all pixels; more than 2 fails and
            // names the size.
            int worst = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = layered.pixel(x, y), b = single.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            QVERIFY2(worst <= 2, qPrintable(QString("%1x%2: %3").arg(size.width()).arg(size.height()).arg(worst)));
        }
    }

    void print_writes_png_and_pdf() {
        for (const char* name : {"map.png", "map.pdf"}) {
            const std::string path = (folder / name).string();
            // The chooser answers with the path at once, so command 113 writes there without a
            // dialog.
            commands().choosers().print_file = [path] { return std::optional<std::string>(path); };
            QVERIFY(run(113));
            std::string bytes;
            QVERIFY(read_whole_file(path, bytes).ok());
            // rfind with position 0 tests that the file starts with the PNG or PDF signature.
            QVERIFY2(bytes.rfind(name == std::string("map.png") ? "\x89PNG" : "%PDF", 0) == 0, name);
        }
        // A folder that does not exist: an error, nothing written.
        const std::string missing = (folder / "none" / "map.png").string();
        // print_map returns false for a folder that does not exist and leaves no file behind.
        QVERIFY(!commands().print_map(missing));
        QVERIFY(!fs::exists(missing));
    }
};

}  // namespace kro

// QTEST_MAIN creates the application and runs each private slot, with init before and cleanup
// after every test.
QTEST_MAIN(kro::MapWindowTest)
#include "map_window_test.moc"
