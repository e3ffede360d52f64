// The instrument-response commands on a real waveform window: conversions
// and simulations of the active panes (the same samples as the headless
// conversion, several panes as one at a time), their messages, and the
// amplitude and period measurement with its checks, the measurement
// dialog and the pick it stores into.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "dsp/amplitude_period.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/poles_zeros.hpp"
#include "dsp/simulate.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/frame/settings_pages.hpp"
#include "gui/processing/measurement_dialog.hpp"
#include "gui/waveform/waveforms_setup_page.hpp"
#include "gui/widgets/qt_messenger.hpp"
#include "gui/widgets/settings_sheet.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Event time in epoch seconds; the synthetic source is centred on it and kStart is ten seconds
// before it.
constexpr double kEvent = 1623467862.0;
constexpr double kStart = kEvent - 10.0;  // span start of every pane
// Each pane spans 40 s; at the 100 sps of every channel that is 4000 samples, the length sine_on
// builds.
constexpr double kLength = 40.0;
// The poles-and-zeros text stored for HHZ and HHN; headless() parses the same text, so the
// window's conversion and the reference conversion start from identical responses.
constexpr const char* kPolesZeros = "ZEROS 3\nPOLES 2\n-0.03702 0.03702\n-0.03702 -0.03702\nCONSTANT 6.0e8\n";

// Adds a site with HHZ, HHN and HHE at 100 sps, channel indexes 0, 1 and 2. Only HHZ names an AFR
// file, and init writes only FUR's, so BUG HHZ points at a file that does not exist.
void add_station(Connection& c, const std::string& sta, int nindex) {
    SiteRow site;
    site.sta = sta;
    site.ngroups = 8;
    site.lat = 48.0;
    site.lon = 11.0;
    site.nindex = nindex;
    insert_site(c, site);
    int i = 0;
    for (const char* chan : {"HHZ", "HHN", "HHE"}) {
        SiteChanRow row;
        row.sta = sta;
        row.chan = chan;
        row.sps = 100.0;
        row.ngroup = 1;
        row.chanindex = i++;
        // The path is relative and uses a backslash; missing_responses_leave_the_pane_as_it_was
        // relies on FUR's file being found and BUG's not.
        if (std::string(chan) == "HHZ") row.calibfile = "resp\\" + sta + ".afr";
        insert_sitechan(c, row);
        // HHE has no poles and zeros; FUR HHN an AFR table of 2 um per count.
        if (std::string(chan) != "HHE")
            c.execute("insert into CALIBRATION (STA, LOCATION, CHAN, STARTDATE, SAC, FAP) values (?, ?, ?, ?, ?, ?)",
                      {sta, "00", std::string(chan), DbTimestamp{2000, 1, 1, 0, 0, 0}, std::string(kPolesZeros),
                       std::optional<std::string>(sta == "FUR" && std::string(chan) == "HHN" ? "FAP\n0.01 2 0\n40 2 0\n" : "")});
    }
}

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // A zero-delay timer fires only once the event loop runs, which is inside the exec() the next
    // command starts, so the active modal widget is then that dialog. If no modal is open the
    // action is skipped silently, and the caller's later checks must catch it.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

// Compares raw bytes rather than floats with ==, so NaNs and signed zeros must match too; the size
// check comes first so memcmp never reads past the shorter vector.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// Each test slot gets a fresh folder, database, workstation and frame from init(), torn down again
// in cleanup().
class ResponseCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Collects every box and beep raised through ctx; the tests read and clear it. quiet is the
    // unattended messenger handed to the frame.
    RecordingMessenger messenger;
    QtMessenger quiet;
    // cleanup() resets these in reverse order (frame, workstation, context), so nothing outlives
    // what it was built on.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<SyntheticChannelSource> source;

    Connection& db() { return ws->database.main(); }
    WaveformWindow& waveforms() { return frame->waveforms(); }
    // Linear search by station and channel name; returns nullptr when no pane matches.
    TracePane* pane(const std::string& sta, const std::string& chan) {
        for (TracePane* p : waveforms().panes())
            if (p->channel().sta == sta && p->channel().chan == chan) return p;
        return nullptr;
    }
    // Only these panes active.
    void activate(const std::vector<TracePane*>& panes) {
        // toggle_active flips a pane's state, so only panes whose state differs from the wanted
        // one are toggled; calling this twice with the same list changes nothing.
        for (TracePane* p : waveforms().panes())
            if (p->is_active() != (std::find(panes.begin(), panes.end(), p) != panes.end())) waveforms().toggle_active(*p);
    }
    // The reference result: the same poles and zeros, the given conversion code and the pane's raw
    // series run through run_conversion without the window. QVERIFY returns from its enclosing
    // function, so each sits in a lambda; after a failure the test is marked failed and out may be
    // empty.
    std::vector<float> headless(TracePane* p, int code) {
        ConversionResponse r;
        r.code = code;
        [&] { QVERIFY(parse_poles_zeros(kPolesZeros, r.poles_zeros)); }();
        std::vector<float> out;
        [&] { QVERIFY(run_conversion(p->series(), p->channel().sps, r, out)); }();
        return out;
    }
    // The pane holds a converted sine of that amplitude (nm) and period (s)
    // and the interval [a, b].
    void sine_on(TracePane* p, double amplitude, double period, double a, double b) {
        // Example: period 0.8 s at 100 sps is 80 samples per cycle, and amplitude 500 gives peaks
        // of plus and minus 500.
        std::vector<float> samples(static_cast<std::size_t>(kLength * 100.0));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(amplitude * std::sin(6.283185307179586 * (i / 100.0) / period));
        // The samples are marked as a displacement conversion, so the measurement treats them as
        // already converted.
        p->set_converted(samples, kPzDisplacement);
        p->set_interval(interval_from_times(a, b, 100.0));
        // The measurement commands in the tests below are run after this call, so it leaves the
        // pane as the main one.
        waveforms().set_main_pane(*p);
    }

private Q_SLOTS:
    // The folder name carries the process id; leftovers from an earlier run are removed before the
    // folders are created.
    void init() {
        folder = fs::temp_directory_path() / ("kro-response-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "RESPONSE" / "resp");
        std::ofstream(folder / "RESPONSE" / "resp" / "FUR.afr") << "3\n0.1 100\n1 10\n40 1\n";
        // Reassigned so beep and box counts start at zero in every test.
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.program_folder = folder.string() + "/";
        ws = std::make_unique<Workstation>(*ctx);
        db().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(db(), SchemaKind::Main));
        add_station(db(), "FUR", 1);
        add_station(db(), "BUG", 2);
        // Stations are loaded for kStart, the time the calibration rows (dated from 2000) are
        // looked up against.
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        frame = build_main_frame(*ctx, quiet, ws.get());
        // The synthetic source covers 100 s before kStart to 500 s after, so every 40 s pane
        // window lies inside it.
        source = std::make_unique<SyntheticChannelSource>(kStart - 100.0, 600.0, kEvent);
        waveforms().set_channel_source(source.get());
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Selects all three channels of both stations with the same window; the command then shows
        // them, and six panes confirm it.
        for (int station : {0, 1})
            for (int slot : {0, 1, 2}) {
                ws->stations.set_selected(station, slot, true);
                set_window(ws->stations.at(station), kStart, kLength);
            }
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), std::size_t{6});
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    // The simulation through the window must give bit-identical samples to the headless run at the
    // raw 100 Hz, with no message and the busy flag cleared afterwards.
    void wood_anderson_on_a_pane_equals_the_headless_simulation() {
        TracePane* z = pane("FUR", "HHZ");
        activate({z});
        QVERIFY(frame->run_command(Receiver::Waveform, 33140));
        QCOMPARE(z->filter_record().type, static_cast<int>(kPzWoodAnderson));
        QVERIFY(z->filtered());
        QCOMPARE(z->processed_rate(), 100.0);
        QVERIFY(same_bits(z->processed(), headless(z, kPzWoodAnderson)));
        QVERIFY(!z->view().processed.is_unset());
        QVERIFY(messenger.boxes.empty());
        QVERIFY(!TracePane::busy);
    }

    // drop_processed clears each result first, so the one-pane runs really recompute rather than
    // keep the values from the two-pane run.
    void a_conversion_of_two_panes_equals_one_pane_at_a_time() {
        TracePane* z = pane("FUR", "HHZ");
        TracePane* n = pane("BUG", "HHN");
        activate({z, n});
        QVERIFY(frame->run_command(Receiver::Waveform, 33137));
        const std::vector<float> together_z = z->processed(), together_n = n->processed();
        QVERIFY(!together_z.empty() && !together_n.empty());
        for (TracePane* p : {z, n}) {
            p->drop_processed();
            activate({p});
            QVERIFY(frame->run_command(Receiver::Waveform, 33137));
        }
        QVERIFY(same_bits(z->processed(), together_z));
        QVERIFY(same_bits(n->processed(), together_n));
        QVERIFY(same_bits(together_z, headless(z, kPzDisplacement)));
    }

    // Entries are found by their visible text; each trigger replaces the previous result, so each
    // is compared with its own headless code before the next runs.
    void the_filter_list_runs_velocity_and_vegik() {
        TracePane* z = pane("FUR", "HHZ");
        activate({z});
        auto menu = waveforms().drop_down_menu(32704);
        QVERIFY(menu);
        for (const auto& [text, code] : {std::pair<QString, int>{"Recalc in velocity", kPzVelocity},
                                         {QString::fromUtf8("Simulation of ВЭГИК-0.7"), kPzVegik}}) {
            QAction* entry = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == text) entry = a;
            QVERIFY2(entry && entry->isEnabled(), qPrintable(text));
            entry->trigger();
            QCOMPARE(z->filter_record().type, code);
            QVERIFY(same_bits(z->processed(), headless(z, code)));
        }
    }

    // HHE has no CALIBRATION row, so the simulation gives exactly one box with this text and no
    // beep, and the pane stays unprocessed.
    void missing_responses_leave_the_pane_as_it_was() {
        TracePane* e = pane("FUR", "HHE");
        activate({e});
        QVERIFY(frame->run_command(Receiver::Waveform, 33140));
        QVERIFY(!e->has_processed());
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(messenger.boxes[0].text, std::string("Error opening calibration table for channel HHEstation FUR"));
        QCOMPARE(messenger.beeps, 0);

        // The AFR route: FUR HHZ has its file, BUG HHZ names one that is missing (beep only).
        TracePane* fur = pane("FUR", "HHZ");
        TracePane* bug = pane("BUG", "HHZ");
        activate({fur, bug});
        QVERIFY(frame->run_command(Receiver::Waveform, 33176));
        // The missing AFR file costs one beep and no new box; FUR is still converted, with one
        // output sample per raw sample.
        QCOMPARE(messenger.beeps, 1);
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QVERIFY(!bug->has_processed());
        QCOMPARE(fur->filter_record().type, static_cast<int>(kAfrWoodAnderson));
        QCOMPARE(fur->processed().size(), fur->series().size());
        QVERIFY(frame->run_command(Receiver::Waveform, 33188));
        QCOMPARE(fur->filter_record().type, static_cast<int>(kAfrVegik));
    }

    // The cases build on each other: each prepare adds the state the previous check wanted, so
    // each run fails at the next check. Reordering the list would make the messages no longer
    // match.
    void measurement_checks_in_order() {
        TracePane* z = pane("FUR", "HHZ");
        waveforms().set_main_pane(*z);
        struct Case {
            const char* message;
            std::function<void()> prepare;
        };
        const Case cases[] = {
            {kNoProcessedTrace, [] {}},
            {kNoIntervalSelected, [&] { z->set_converted(std::vector<float>(z->series().size(), 1.0f), 1000); }},
            {kIntervalOutsideSpan, [&] { z->set_interval(interval_from_times(kStart + 5.0, kStart + kLength + 1.0, 100.0)); }},
        };
        for (const Case& c : cases) {
            c.prepare();
            // Boxes are cleared and beeps remembered before each run, so every case must add
            // exactly one beep and one box.
            messenger.boxes.clear();
            const int beeps = messenger.beeps;
            QVERIFY(frame->run_command(Receiver::Waveform, 33164));
            QCOMPARE(messenger.beeps, beeps + 1);
            QCOMPARE(messenger.boxes.size(), std::size_t{1});
            QCOMPARE(messenger.boxes[0].text, std::string(c.message));
            QCOMPARE(messenger.boxes[0].caption, std::string("Error"));
        }
    }

    void measured_sine_goes_through_the_dialog_into_the_pick() {
        TracePane* z = pane("FUR", "HHZ");
        frame->dispatcher().dispatch(Receiver::Waveform, 33184);  // "Normalize amplitude" off
        // Read after the toggle above, so the expected response field follows whatever state the
        // toggle left.
        const bool normalized = waveforms().flags().normalize_amplitude;
        // The interval from kStart + 3.1 to kStart + 3.9 is exactly one 0.8 s period of a 500 nm
        // sine.
        sine_on(z, 500.0, 0.8, kStart + 3.1, kStart + 3.9);
        std::map<std::string, std::string> shown;
        bool stayed_open = false;
        // First pass: read the shown fields, choose Pg with no Pg pick stored, press OK and see
        // the dialog stay open, then reject it so exec() returns.
        on_next_modal([&](QWidget* w) {
            auto* d = dynamic_cast<MeasurementDialog*>(w);
            QVERIFY(d);
            shown["amplitude"] = d->amplitude()->text().toStdString();
            shown["period"] = d->period()->text().toStdString();
            shown["response"] = d->response()->text().toStdString();
            d->phase()->setCurrentIndex(d->phase()->findText("Pg"));
            QTest::mouseClick(d->ok_button(), Qt::LeftButton);  // no Pg pick: warning, stays open
            stayed_open = d->isVisible();
            d->reject();
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 33164));
        QVERIFY(stayed_open);
        // P = 1000 nm peak to peak is 0.5 um of amplitude; T = 0.8 s.
        QCOMPARE(shown["amplitude"], std::string("0.500"));
        QCOMPARE(shown["period"], std::string("0.800"));
        QCOMPARE(shown["response"], normalized ? std::string("1.000000") : std::string("-"));
        QCOMPARE(messenger.boxes.back().text,
                 std::string("Absent mark for phase 'Pg' .\n Association is impossible.\nCalculation result is not saved"));
        QCOMPARE(messenger.boxes.back().icon, MessageIcon::Warning);

        // A Pg pick at kStart + 3.0 on this pane's station and channel, so the second OK has a
        // mark to associate the measurement with.
        SEISMIC_PHASE pick;
        pick.station_index = z->channel().station_index;
        pick.channel_index = z->channel().channel_index;
        pick.phase_index = ws->travel_times.names.phase_index("Pg");
        pick.set_time(kStart + 3.0);
        ws->event.picks.insert_phase(pick);
        on_next_modal([&](QWidget* w) {
            auto* d = dynamic_cast<MeasurementDialog*>(w);
            QVERIFY(d);
            d->phase()->setCurrentIndex(d->phase()->findText("Pg"));
            d->distance()->setText("0.5");
            d->depth()->setText("10");
            d->compute("MWA");  // the box is answered Ok: the field takes the value
            QTest::mouseClick(d->ok_button(), Qt::LeftButton);
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32733));  // AMPLITUDE DEFAULT 0: by AFR
        // Looked up by the same station, channel and phase indexes the pick was inserted with.
        const SEISMIC_PHASE* stored = ws->event.picks.find_phase(pick.station_index, pick.channel_index, pick.phase_index);
        QVERIFY(stored);
        QCOMPARE(stored->amplitude_measured, 1);
        QVERIFY(std::abs(stored->amplitude - 0.5f) < 1e-4f);
        QVERIFY(std::abs(stored->period - 0.8f) < 0.01f);
        // The stored amplitude time is the interval start, not the pick time.
        QCOMPARE(stored->amplitude_time, kStart + 3.1);
        QVERIFY(stored->mwa > 0.0f);
        // The expected MWA is computed from 0.5, 0.5 and 10 and parsed back from its text, so the
        // comparison allows for the same rounding the dialog shows.
        const MagnitudeResult mwa = magnitude_mwa(0.5, 0.5, 10.0);
        QVERIFY(std::abs(stored->mwa - static_cast<float>(std::stod(mwa.text()))) < 1e-5f);
    }

    // A 1 to 10 Hz band-pass on FUR HHN, measured independently over 12 to 14 s, gives the
    // peak-to-peak and period the two commands are checked against.
    void a_filtered_trace_is_measured_by_calib_or_by_the_fap_table() {
        TracePane* n = pane("FUR", "HHN");
        activate({n});
        FilterRecord record = n->filter_record();
        record.type = kBandPass;
        record.low = 1.0f;
        record.high = 10.0f;
        // apply_filter acts on the active panes, so HHN is activated first.
        waveforms().apply_filter(record);
        n->set_interval(interval_from_times(kStart + 12.0, kStart + 14.0, 100.0));
        waveforms().set_main_pane(*n);
        AmplitudePeriod ap;
        QVERIFY(measure_amplitude_period(n->processed(), 100.0, kStart, kStart, kLength,
                                         TraceInterval{kStart + 12.0, kStart + 14.0}, ap));
        for (const auto& [id, expected] :
             {std::pair<int, double>{33160, ap.period * ap.peak_to_peak / 1000.0 / 2.0},  // the blocks' calib is 1
              {33164, ap.peak_to_peak * 2.0 / 2.0}}) {  // the FAP row of the pane's date, no FILELIST row
            QString amplitude;
            on_next_modal([&](QWidget* w) {
                auto* d = dynamic_cast<MeasurementDialog*>(w);
                QVERIFY(d);
                amplitude = d->amplitude()->text();
                d->reject();
            });
            // Each command opens the dialog once; its amplitude text must equal the expected value
            // formatted by measurement_number_text, so rounding is the same on both sides.
            QVERIFY(frame->run_command(Receiver::Waveform, id));
            QCOMPARE(amplitude.toStdString(), measurement_number_text(expected));
        }
        QVERIFY(messenger.boxes.empty());
    }

    void the_amplitude_page_chooses_what_the_tool_button_measures_at_once() {
        // BUG HHN is band-passed like the FUR case, but it has neither source of amplitude data.
        TracePane* n = pane("BUG", "HHN");  // no AFR file, no FAP row
        activate({n});
        FilterRecord record = n->filter_record();
        record.type = kBandPass;
        record.low = 1.0f;
        record.high = 10.0f;
        waveforms().apply_filter(record);
        n->set_interval(interval_from_times(kStart + 12.0, kStart + 14.0, 100.0));
        waveforms().set_main_pane(*n);

        // With the default setting the tool button measures by AFR and fails with one box naming
        // the channel and station.
        QVERIFY(frame->run_command(Receiver::Waveform, 32733));  // by AFR
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(messenger.boxes[0].text, std::string("File not found  with AFR for channel 'HHN' station 'BUG'"));

        // Switching the page to calib and applying writes DEFAULT=1 to the INI and to the
        // settings; a new page reads it back as checked.
        AmplitudeSettingsPage page(*ctx);
        QVERIFY(page.by_afr()->isChecked());
        page.by_calib()->setChecked(true);
        page.apply();
        QCOMPARE(ctx->ini.find("AMPLITUDE", "DEFAULT").value_or(""), std::string("1"));
        QCOMPARE(ctx->settings.amplitude_default, 1);
        QVERIFY(AmplitudeSettingsPage(*ctx).by_calib()->isChecked());
        bool opened = false;
        on_next_modal([&](QWidget* w) {
            opened = dynamic_cast<MeasurementDialog*>(w) != nullptr;
            w->close();
        });
        // The same command now opens the dialog without a restart and adds no box, so the count
        // stays at one.
        QVERIFY(frame->run_command(Receiver::Waveform, 32733));  // by calib and calper
        QVERIFY(opened);
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
    }
};

}  // namespace kro

QTEST_MAIN(kro::ResponseCommandsTest)
#include "response_commands_test.moc"
