// The CSS 3.0 flat-file commands in the workstation: the active panes'
// data saved as wfdisc segments (a gap splits a channel) in the format of
// the settings, the current event's result files, the export of a time
// range from the main database, and the settings page.

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/build_main_frame.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"
#include "db/events.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "exchange/css_flat_files.hpp"
#include "gui/exchange/css_export_commands.hpp"
#include "gui/exchange/css_export_dialogs.hpp"
#include "gui/exchange/css_output_page.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Start of every block in GappedSource and of the shown window;
// range_dialog_refuses_an_erroneous_time expects this value back from the text 03:17:30
// 12/06/2021.
constexpr double kStart = 1623467850.0;

// FUR HHZ: two blocks that continue each other, then one after a gap;
// FUR HHN: one block. 10 samples per second.
class GappedSource final : public ChannelSource {
public:
    // Returns the same blocks whatever time and length are asked, so the expectations depend only
    // on the channel code; out is cleared first so a second load does not add to the blocks of an
    // earlier one.
    Status load(const ChannelDescription& channel, EpochTime, double, KRODataBlockArray& out) override {
        out.clear();
        out.set_names(channel.sta, channel.chan);
        const auto add = [&out](double start, std::vector<float> samples) {
            KRODataBlock b;
            b.start = start;
            b.sps = 10.0;
            b.samples = std::move(samples);
            out.append(std::move(b));
        };
        // Worked numbers: at 10 samples per second the first HHZ block spans 0.2 s, so the second,
        // starting at kStart + 0.2, follows it without a gap and the two should come back as one
        // segment of four samples; the third starts at kStart + 5.0, far past the 0.4 s where the
        // data ends, and must open a second segment.
        if (channel.chan == "HHZ") {
            add(kStart, {1.5f, -2.5f});
            add(kStart + 0.2, {3.9f, 4.0f});
            add(kStart + 5.0, {-7.9f, 8.0f, 9.0f});
        } else {
            add(kStart, {10.0f, 11.0f, 12.0f});
        }
        return {};
    }
};

// Puts one site and its two channels in the main database; chanindex counts 0 then 1 in the order
// of the list.
void add_station(Connection& c) {
    SiteRow site;
    site.sta = "FUR";
    site.ngroups = 8;
    site.lat = 48.16;
    site.lon = 11.28;
    site.nindex = 1;
    insert_site(c, site);
    int i = 0;
    for (const char* chan : {"HHZ", "HHN"}) {
        SiteChanRow row;
        row.sta = "FUR";
        row.chan = chan;
        row.sps = 10.0;
        row.ngroup = 1;
        row.chanindex = i++;
        insert_sitechan(c, row);
    }
}

// Splits a file at each CRLF; text after the last CRLF is not returned, so a last line without its
// terminator is not counted, and a file that cannot be read yields no lines.
std::vector<std::string> crlf_lines(const std::string& path) {
    std::string text;
    if (!read_whole_file(path, text)) return {};
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
    return out;
}

}  // namespace

class CssExportCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records each message box and its text; boxed() searches it.
    RecordingMessenger messenger;
    // Given to the frame in place of messenger, set unattended in init() before the frame is
    // built.
    QtMessenger quiet;
    GappedSource source;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;

    // Valid only between init() and cleanup(), while frame exists.
    CssExportCommands& commands() { return *frame->family<CssExportCommands>(); }
    WaveformWindow& waveforms() { return frame->waveforms(); }

    // Both channels shown, the panes made active as asked.
    void show(bool activate) {
        // The channel source is set before the command runs, so the two panes are expected to hold
        // GappedSource's blocks.
        for (int slot : {0, 1}) ws->stations.set_selected(0, slot, true);
        set_window(ws->stations.at(0), kStart, 10.0);
        waveforms().set_channel_source(&source);
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), std::size_t{2});
        // toggle_active flips each pane once; with activate false the panes are left as the
        // command made them, and save_refused_without_panes_or_with_an_unknown_format relies on
        // finding none active.
        if (activate)
            for (TracePane* p : waveforms().panes()) waveforms().toggle_active(*p);
    }
    // True when any box recorded so far in the test contains part.
    bool boxed(const std::string& part) const {
        for (const auto& box : messenger.boxes)
            if (box.text.find(part) != std::string::npos) return true;
        return false;
    }

private Q_SLOTS:
    void init() {
        // One folder per process id, cleared first so a run that stopped early leaves nothing
        // behind; the out subfolder receives the files written.
        folder = fs::temp_directory_path() / ("kro-css-export-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "out");
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        // KRO.INI is pointed into the folder before Workstation and the frame are built, so what
        // they read and write stays in the test folder.
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        ws->database.main().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(ws->database.main(), SchemaKind::Main));
        add_station(ws->database.main());
        // Stations are reloaded at kStart after add_station, and per-station event values are
        // sized afterwards so their count equals the stations just loaded.
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        frame = build_main_frame(*ctx, quiet, ws.get());
        frame->resize(1000, 700);
        frame->show();
        // Tests drive panes of a visible window; waiting for exposure makes sure it is on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        // The frame was built from ctx and ws, and ws from ctx, so each is destroyed before what
        // it was built from.
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void commands_have_handlers() {
        QVERIFY(frame->dispatcher().enabled(Receiver::Waveform, 33167));
        QVERIFY(frame->dispatcher().enabled(Receiver::PhaseList, 33153));
        QVERIFY(frame->dispatcher().enabled(Receiver::PhaseList, 33181));
    }

    void active_panes_saved_as_gap_free_segments() {
        show(true);
        // The checks below expect value 2 to write s4 rows.
        ctx->settings.css_out_format = 2;  // s4
        const std::string path = (folder / "out" / "save.wfdisc").string();
        const Status saved = commands().save_waveforms_to(path);
        QVERIFY2(saved.ok(), saved.message().c_str());

        // The rows of each channel, read back through the wfdisc reader.
        std::ifstream in(path, std::ios::binary);
        std::map<std::string, std::vector<WfdiscSegmentRow>> rows;
        // Each line must parse as a wfdisc row of datatype s4; rows are grouped by the channel
        // code as written, which the keys below expect in lower case.
        for (std::string text; std::getline(in, text);) {
            const auto line = parse_wfdisc_line(text);
            QVERIFY(line.has_value());
            QCOMPARE(line->datatype, std::string("s4"));
            rows[line->chan].push_back(wfdisc_segment_row(*line));
        }
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows["hhz"].size(), std::size_t{2});  // the gap splits HHZ
        KRODataBlockArray z, n;
        const std::string out = (folder / "out").string();
        read_wfdisc_segments(rows["hhz"], "FUR", "hhz", kStart, kStart + 10.0, out, {}, z);
        read_wfdisc_segments(rows["hhn"], "FUR", "hhn", kStart, kStart + 10.0, out, {}, n);
        QCOMPARE(z.count(), std::size_t{2});
        // The s4 samples come back without fractions, cut toward zero: 1.5 gives 1, -2.5 gives -2,
        // 3.9 gives 3, and -7.9 below gives -7.
        QCOMPARE(z.block(0).samples, (std::vector<float>{1, -2, 3, 4}));
        QCOMPARE(z.block(1).samples, (std::vector<float>{-7, 8, 9}));
        QCOMPARE(n.count(), std::size_t{1});
        QCOMPARE(n.block(0).samples, (std::vector<float>{10, 11, 12}));
    }

    void save_refused_without_panes_or_with_an_unknown_format() {
        show(false);
        const std::string path = (folder / "out" / "none.wfdisc").string();
        // No pane is active yet, so this save fails; then all panes are activated and format 7 is
        // set, so the second save can fail only on the format.
        QVERIFY(!commands().save_waveforms_to(path).ok());
        for (TracePane* p : waveforms().panes()) waveforms().toggle_active(*p);
        ctx->settings.css_out_format = 7;
        QVERIFY(!commands().save_waveforms_to(path).ok());
        // boxed() looks at every box, so this passes if either refusal put up the message; the
        // file must not exist after both.
        QVERIFY(boxed("wfdisc file(s) write error"));
        QVERIFY(!fs::exists(path));
    }

    void current_event_files_named_by_the_identifier() {
        SEISMIC_PHASE p;
        p.station_index = 0;
        p.channel_index = 0;
        p.phase_index = ws->travel_times.names.phase_index("P");
        p.set_time(kStart + 3.0);
        ws->event.picks.insert_phase(p);
        const std::string out = (folder / "out").string();
        // The one P pick at kStart + 3 makes one Arrival line; each file is named by the
        // identifier passed, 0 here, and the table name.
        QVERIFY(commands().write_event_files_to(0, out).ok());
        for (const char* word : {"Origin", "Assoc", "Arrival", "Stamag", "Amplitude"})
            QVERIFY2(fs::exists(folder / "out" / (std::string("1.") + word)), word);
        QCOMPARE(crlf_lines((folder / "out" / "1.Arrival").string()).size(), std::size_t{1});

        ws->event.picks.clear();
        // With no picks left, identifier 5 still gets an Origin file but no Arrival file.
        QVERIFY(commands().write_event_files_to(5, out).ok());
        QVERIFY(fs::exists(folder / "out" / "5.Origin"));
        QVERIFY(!fs::exists(folder / "out" / "5.Arrival"));

        // A target folder that does not exist fails and says so in a box.
        QVERIFY(!commands().write_event_files_to(6, (folder / "missing").string()).ok());
        QVERIFY(boxed("does not exist"));
    }

    void range_export_from_the_main_database() {
        OriginRow o;
        o.eventid = "ev1";
        o.origintime = kStart;
        o.orid = 3;
        // The origin and arrival share eventid ev1 and lie inside the range kStart ± 60 s exported
        // below; each file is expected to hold one CRLF line.
        insert_origin(ws->database.main(), ws->database.comment_column(), o);
        ArrivalRow a;
        a.eventid = "ev1";
        a.sta = "FUR";
        a.chan = "HHZ";
        a.iphase = "P";
        a.itime = kStart + 3.0;
        insert_arrival(ws->database.main(), a);
        QVERIFY(commands().export_event_files_to(kStart - 60.0, kStart + 60.0, (folder / "out").string()).ok());
        QVERIFY(boxed("Files successfully saved"));
        // The names come from css_range_base_name on the same bounds, so the test does not depend
        // on their format.
        const std::string base = css_range_base_name(kStart - 60.0, kStart + 60.0);
        QCOMPARE(crlf_lines((folder / "out" / (base + ".Origin")).string()).size(), std::size_t{1});
        QCOMPARE(crlf_lines((folder / "out" / (base + ".Arrival")).string()).size(), std::size_t{1});
    }

    void range_dialog_refuses_an_erroneous_time() {
        CssExportRangeDialog dialog("/out", kStart - 3600.0, kStart, messenger);
        // The first MaskedEdit child is taken as the from field; hour 25 makes accept() leave the
        // dialog rejected and show kErroneousTimeMessage.
        auto* from = dialog.findChildren<MaskedEdit*>().at(0);
        from->set_field_text("25:00:00 12/06/2021");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(boxed(std::string(kErroneousTimeMessage)));
        from->set_field_text("03:17:30 12/06/2021");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only from was edited; to keeps the kStart given to the constructor.
        QCOMPARE(dialog.from(), 1623467850.0);
        QCOMPARE(dialog.to(), kStart);
    }

    void settings_page_writes_folder_and_format() {
        ctx->settings.css_out_format = 1;
        CssOutputPage page(*ctx);
        // The radio buttons follow the format number: value 1 checks button 1, and checking button
        // 2 stores 2.
        QVERIFY(page.findChildren<QRadioButton*>().at(1)->isChecked());
        page.folder_edit()->setText("/data/css out");
        page.findChildren<QRadioButton*>().at(2)->setChecked(true);
        // apply() writes the folder, space included, and the format both to settings and to the
        // CSS30DATAOUTPUT section of KRO.INI.
        page.apply();
        QCOMPARE(ctx->settings.css_out_folder, std::string("/data/css out"));
        QCOMPARE(ctx->settings.css_out_format, 2);
        QCOMPARE(ctx->ini.get_text("CSS30DATAOUTPUT", "DIR", "", 256), std::string("/data/css out"));
        QCOMPARE(ctx->ini.get_text("CSS30DATAOUTPUT", "FORMAT", "", 8), std::string("2"));
    }
};

}  // namespace kro

QTEST_MAIN(kro::CssExportCommandsTest)
#include "css_export_commands_test.moc"
