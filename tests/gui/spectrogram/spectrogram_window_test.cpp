// The spectrogram window in the workstation on a private SQLite database:
// the command opens it for the current pane with the pane's span and
// series, follows the pane's span and filter, takes new parameters, and
// says why it draws nothing.

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/spectrogram/plot_scales.hpp"
#include "gui/spectrogram/spectrogram_commands.hpp"
#include "gui/spectrogram/spectrogram_plot.hpp"
#include "gui/spectrogram/spectrogram_window.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

constexpr double kStart = 1623467850.0;  // 03:17:30
// 60 s at kRate is 6000 samples per pane.
constexpr double kLength = 60.0;
constexpr double kRate = 100.0;
constexpr double kToneHz = 10.0;

// A tone of kToneHz on every channel, with a little noise.
class ToneSource final : public ChannelSource {
public:
    // Each load builds one block of duration times sps samples: an offset of 500, a sine of 1000
    // at kToneHz and small noise. The generator restarts from the same seed on every call, so
    // reloading the same span gives the same samples.
    Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) override {
        out.clear();
        out.set_names(channel.sta, channel.chan);
        KRODataBlock block;
        block.sps = channel.sps;
        block.start = t0;
        block.samples.resize(static_cast<std::size_t>(duration * channel.sps));
        std::uint32_t state = 99u;
        for (std::size_t k = 0; k < block.samples.size(); ++k) {
            // Time is absolute, so the sine's phase depends on the span start, not on the sample
            // index alone.
            const double t = t0 + static_cast<double>(k) / channel.sps;
            // Unsigned arithmetic wraps modulo 2^32, which this linear congruential step relies
            // on.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1); subtracting 0.5 gives noise in [-0.5,
            // 0.5), far below the 1000 amplitude.
            const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
            block.samples[k] = static_cast<float>(500.0 + 1000.0 * std::sin(2.0 * std::numbers::pi * kToneHz * t) + noise);
        }
        out.append(std::move(block));
        return {};
    }
};

// A pure sine starting at phase zero, sample k at time k / rate.
std::vector<float> tone(std::size_t count, double rate, double frequency) {
    std::vector<float> x(count);
    for (std::size_t k = 0; k < count; ++k)
        x[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(k) / rate));
    return x;
}

// The frequency of the strongest bin of the middle window.
double peak_frequency(const Spectrogram& s) {
    // Only the middle window is searched; because only a strictly larger level replaces the best
    // bin, ties keep the lower frequency.
    const std::size_t frame = s.frames() / 2;
    std::size_t best = 0;
    for (std::size_t k = 1; k < s.bins(); ++k)
        if (s.at(frame, k) > s.at(frame, best)) best = k;
    return s.frequencies[best];
}

}  // namespace

class SpectrogramWindowTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    // A plain member; cleanup() resets the frame first, so the waveform window drops its pointer
    // to the source before the source goes.
    ToneSource source;

    WaveformWindow& waveforms() { return frame->waveforms(); }
    // The station's channel shown, active and main.
    TracePane* show_channel() {
        ws->stations.set_selected(0, 0, true);
        set_window(ws->stations.at(0), kStart, kLength);
        frame->run_command(Receiver::Waveform, 32771);
        if (waveforms().panes().empty()) return nullptr;
        TracePane* pane = waveforms().panes().front();
        waveforms().toggle_active(*pane);
        return pane;
    }
    // Returns nullptr when the dispatcher has no handler; otherwise whatever window the
    // spectrogram family holds, which may itself be null.
    SpectrogramWindow* open() {
        if (!frame->dispatcher().dispatch(Receiver::Waveform, kSpectrogramCommand)) return nullptr;
        return frame->family<SpectrogramCommands>()->window();
    }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-spectrogram-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.data_folder = (folder / "data").string();
        ws = std::make_unique<Workstation>(*ctx);
        ws->database.main().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(ws->database.main(), SchemaKind::Main));
        SiteRow site;
        site.sta = "FUR";
        site.ngroups = 8;
        site.lat = 48.0;
        site.lon = 11.0;
        site.nindex = 1;
        insert_site(ws->database.main(), site);
        SiteChanRow row;
        row.sta = "FUR";
        row.chan = "HHZ";
        row.sps = kRate;
        row.ngroup = 1;
        row.chanindex = 0;
        insert_sitechan(ws->database.main(), row);
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        frame = build_main_frame(*ctx, quiet, ws.get());
        waveforms().set_channel_source(&source);
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    // The command must be dispatchable, carry its prompt, and appear both in the first main menu
    // and in context menu 741.
    void the_command_has_a_handler_and_menu_places() {
        QVERIFY(frame->dispatcher().handles(Receiver::Waveform, kSpectrogramCommand));
        QCOMPARE(command_prompt(kSpectrogramCommand), std::string("Spectrogram of the current channel"));
        const auto has_entry = [](const std::vector<MenuEntry>& entries) {
            return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& e) {
                return e.kind == MenuEntry::Command && e.id == kSpectrogramCommand;
            });
        };
        QVERIFY(has_entry(main_menu().front().entries));
        QVERIFY(has_entry(find_context_menu(741)->entries));
    }

    // No pane is shown, so the command beeps, gives its reason in the status text and creates no
    // window.
    void without_a_current_pane_it_beeps_and_says_why() {
        QVERIFY(frame->dispatcher().dispatch(Receiver::Waveform, kSpectrogramCommand));
        QCOMPARE(messenger.beeps, 1);
        QVERIFY(!messenger.status_texts.empty());
        QVERIFY(messenger.status_texts.back().find("No panes") != std::string::npos);
        QVERIFY(!frame->family<SpectrogramCommands>()->window());
    }

    void opens_for_the_current_pane_with_its_span_and_axes() {
        TracePane* pane = show_channel();
        QVERIFY(pane && pane->is_main());
        SpectrogramWindow* w = open();
        QVERIFY(w && w->isVisible());
        const auto subs = frame->mdi_area()->subWindowList();
        QVERIFY(std::any_of(subs.begin(), subs.end(), [&](QMdiSubWindow* s) { return s->widget() == w; }));
        QCOMPARE(w->pane(), pane);
        QVERIFY(w->windowTitle().contains("FUR HHZ"));
        const SpectrogramPlot& plot = w->plot();
        QVERIFY2(plot.has_spectrogram(), qPrintable(plot.note()));
        // 6000 samples in windows of 256 every 26: 221 windows of 129 bins.
        QCOMPARE(plot.cells().size(), QSize(221, 129));
        // Bin spacing is 100 / 256 = 0.390625 Hz; bin 26 lies at 26 × 0.390625 = 10.15625 Hz, the
        // nearest bin to 10 Hz.
        QCOMPARE(peak_frequency(plot.spectrogram()), 10.15625);  // the bin nearest the tone
        // The pane's clock labels over its span, the frequency up to 50 Hz,
        // and a colour range ending at the largest level.
        const QStringList times = plot.time_labels();
        QVERIFY(times.size() >= 3);
        QCOMPARE(times.front(), QString("03:17:30"));
        for (const QString& t : times) QVERIFY2(t >= "03:17:30" && t < "03:18:30", qPrintable(t));
        QCOMPARE(plot.frequency_labels(), (QStringList{"0", "10", "20", "30", "40", "50"}));
        const auto& db = plot.spectrogram().db;
        // The top of the automatic colour range is exactly the largest dB value in the
        // spectrogram.
        QCOMPARE(plot.db_range().high, *std::max_element(db.begin(), db.end()));
        QVERIFY(!plot.db_labels().isEmpty());
        // Logarithmic frequencies: decades from the first bin (0.39 Hz).
        w->findChild<QCheckBox*>("log_frequency")->setChecked(true);
        // From the first bin at 0.39 Hz up to 50 Hz only the decades 1 and 10 fall in range.
        QCOMPARE(plot.frequency_labels(), (QStringList{"1", "10"}));
        // The read-out at the tone's height 35 s into the span: the level
        // of the strongest bin.
        const QRect r = plot.plot_rect();
        // Built with the same bin spacing, top frequency and log scale as the plot, so y lands on
        // the tone's row.
        const FrequencyAxis axis = frequency_axis(kRate / 256.0, 50.0, true);
        // 35 s after 03:17:30 is 03:18:05, hence the "03:18:0" prefix checked below.
        const int x = r.left() + static_cast<int>(std::lround(35.0 / kLength * (r.right() - r.left())));
        const int y = r.bottom() - static_cast<int>(std::lround(axis.fraction(kToneHz) * (r.height() - 1)));
        const auto readout = plot.readout_at(QPoint(x, y));
        QVERIFY(readout);
        const QStringList parts = readout->split(' ', Qt::SkipEmptyParts);
        QCOMPARE(parts.size(), 5);  // time, frequency, "Hz", level, "dB"
        QVERIFY2(parts[0].startsWith("03:18:0"), qPrintable(*readout));
        QVERIFY2(std::abs(parts[1].toDouble() - kToneHz) < 0.2, qPrintable(*readout));
        QVERIFY2(parts[3].toDouble() > plot.db_range().high - 3.0, qPrintable(*readout));
        // A point left of the plot rectangle gives no read-out.
        QVERIFY(!plot.readout_at(QPoint(r.left() - 5, y)));
    }

    void follows_the_span_and_the_filtered_series_of_the_pane() {
        TracePane* pane = show_channel();
        QVERIFY(pane);
        SpectrogramWindow* w = open();
        QVERIFY(w);
        // Half the span: the window follows.
        pane->set_span(kStart + 10.0, 30.0, true);
        // The window updates on its own schedule, so QTRY waits; 3000 samples give (3000 − 256) /
        // 26 + 1 = 106 windows after integer division.
        QTRY_COMPARE(w->plot().cells().width(), 106);  // (3000 - 256) / 26 + 1
        // The span now starts at 03:17:40, and the first label on a multiple of 3 s is 03:17:42.
        QCOMPARE(w->plot().time_labels().front(), QString("03:17:42"));  // every 3 s of a 30 s span
        // A filtered series of another tone takes the raw one's place.
        pane->set_processed(tone(3000, kRate, 25.0), kRate, 0.0, true, false);
        // The tolerance is one bin width, so the peak must sit in the bin nearest 25 Hz.
        QTRY_VERIFY(std::abs(peak_frequency(w->plot().spectrogram()) - 25.0) < kRate / 256.0);
        QVERIFY(w->windowTitle().contains("filtered"));
        // A diagram drawn into the pane is not a signal: the raw series again.
        pane->set_processed(std::vector<float>(100, 0.5f), 10.0, 0.0, false, false);
        QTRY_VERIFY(std::abs(peak_frequency(w->plot().spectrogram()) - kToneHz) < kRate / 256.0);
    }

    void applies_parameters_and_says_why_it_draws_nothing() {
        QVERIFY(show_channel());
        SpectrogramWindow* w = open();
        QVERIFY(w);
        // Both helpers look widgets up by object name, so these names must match the window's.
        const auto set = [&](const char* name, double value) { w->findChild<QDoubleSpinBox*>(name)->setValue(value); };
        const auto apply = [&] { QTest::mouseClick(w->findChild<QPushButton*>("apply"), Qt::LeftButton); };
        set("window_seconds", 1.28);
        set("overlap", 50.0);
        apply();
        // 1.28 s at 100 Hz is a 128-sample window; 50 % overlap leaves a 64-sample hop and 128 / 2
        // + 1 = 65 bins.
        QCOMPARE(w->plot().spectrogram().layout.window, std::size_t(128));
        QCOMPARE(w->plot().spectrogram().layout.hop, std::size_t(64));
        QCOMPARE(w->plot().cells().size(), QSize(92, 65));  // (6000 - 128) / 64 + 1
        // More windows than columns: runs of windows share a column.
        set("window_seconds", 0.1);
        set("overlap", 90.0);
        apply();
        // 0.1 s is 10 samples and 90 % overlap a hop of 1, so 6000 − 10 + 1 = 5991 windows and 6
        // bins, capped to kMaxColumns columns.
        QCOMPARE(w->plot().spectrogram().frames(), std::size_t(5991));
        QCOMPARE(w->plot().cells().size(), QSize(int(SpectrogramPlot::kMaxColumns), 6));

        // A fixed colour range.
        w->findChild<QCheckBox*>("auto_range")->setChecked(false);
        set("db_low", -20.0);
        set("db_high", 40.0);
        apply();
        QCOMPARE(w->plot().db_range().low, -20.0f);
        QCOMPARE(w->plot().db_range().high, 40.0f);
        // An empty range is refused and the drawing stays.
        set("db_low", 50.0);
        // A lower end of 50 above the upper 40 is refused with a status message, and the previous
        // range stays drawn.
        apply();
        QVERIFY(w->status_text().contains("lower end"));
        QCOMPARE(w->plot().db_range().high, 40.0f);

        // A window longer than the span: nothing drawn, the reason shown.
        set("window_seconds", 90.0);
        set("db_low", -20.0);
        // The 90 s window is longer than the 60 s span, so nothing is drawn and the status repeats
        // the plot's note word for word.
        apply();
        QVERIFY(!w->plot().has_spectrogram());
        QVERIFY2(w->plot().note().contains("longer than the series"), qPrintable(w->plot().note()));
        QCOMPARE(w->status_text(), w->plot().note());
    }

    void a_pane_that_is_gone_leaves_a_note() {
        QVERIFY(show_channel());
        SpectrogramWindow* w = open();
        QVERIFY(w && w->plot().has_spectrogram());
        // Showing no channels removes the pane, so the window's pane pointer becomes null and
        // refresh() draws only the note.
        waveforms().show_channels({}, 1);
        QVERIFY(!w->pane());
        w->refresh();
        QVERIFY(!w->plot().has_spectrogram());
        QVERIFY(w->plot().note().contains("gone"));
    }
};

}  // namespace kro

QTEST_MAIN(kro::SpectrogramWindowTest)
#include "spectrogram_window_test.moc"
