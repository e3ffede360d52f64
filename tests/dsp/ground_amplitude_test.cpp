/*
 * Tests turning a measured peak-to-peak amplitude into ground amplitude. The amplitude is
 * corrected by an AFR table from the database or from a response file, by a block calib, or by a
 * converted trace's own units. The file also tests `simulate` and checks that `run_conversion`
 * gives the same result on several threads as it does one at a time. `FakeDatabase` answers each
 * query from the first row whose fragment occurs in the statement, and it records every statement.
 * Tests check the returned values, the boxes and beeps sent to `RecordingMessenger`, and which
 * statements were issued.
 */
#include "dsp/ground_amplitude.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "../core/test_support.hpp"
#include "core/parallel_for.hpp"
#include "dsp/afr.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/instruments.hpp"
#include "dsp/pane_filter.hpp"
#include "dsp/poles_zeros.hpp"
#include "dsp/simulate.hpp"

namespace kro {
namespace {

// A database answering SELECTs by a fragment of their text; every statement is kept.
struct FakeDatabase {
    // Order matters: broader fragments such as "SELECT FAP" must follow narrower ones such as
    // "(LOCATION='10')", or they would answer first.
    std::vector<std::pair<std::string, std::string>> rows;  // fragment -> first column; the first match answers
    // The failure is checked only after the statement is recorded, so failed statements are still
    // counted.
    std::string failure;                      // when set, every statement fails with it
    // Statements are stored in call order with their text values inlined; tests count them to see
    // which locations were tried.
    std::vector<std::string> statements;

    // The callback captures `this`, so the FakeDatabase must outlive every copy of it, including
    // one stored in `sources.query`.
    QueryFirstText query() {
        return [this](const SqlSelect& select, std::optional<std::string>& value) -> Status {
            const std::string sql = with_text_values(select);
            statements.push_back(sql);
            if (!failure.empty()) return Status::failure(failure);
            // Clearing the value makes a statement that matches no fragment report "no row", even
            // if the caller passed a filled optional.
            value.reset();
            for (const auto& [fragment, text] : rows)
                if (sql.find(fragment) != std::string::npos) {
                    value = text;
                    break;
                }
            // Success with an empty value means "no row", which is distinct from a failed status.
            return {};
        };
    }

    // The statement with each text value quoted in place of its marker
    // (other markers stay), so fragments name the values bound.
    static std::string with_text_values(const SqlSelect& select) {
        std::string out;
        // `next` counts the parameters consumed; a '?' beyond the parameter count is copied
        // unchanged.
        std::size_t next = 0;
        for (char c : select.sql) {
            if (c == '?' && next < select.params.size()) {
                const DbParam& p = select.params[next++];
                // Only text values are inlined, so fragments can match text values alone; for
                // example, `LOCATION=?` bound to text 10 becomes `LOCATION='10'`.
                out += p.type() == DbParam::Type::Text ? "'" + p.text() + "'" : std::string("?");
            } else {
                out += c;
            }
        }
        // This fails the test when the statement has fewer markers than bound values.
        EXPECT_EQ(next, select.params.size()) << "every value has its marker";
        return out;
    }
};

// Station FUR and channel BHZ are fixed because the error texts below name them; only the type,
// peak-to-peak and period vary.
AmplitudeMeasurement measurement(int type, double p, double t) {
    AmplitudeMeasurement m;
    m.sta = "FUR";
    m.chan = "BHZ";
    m.processed_type = type;
    m.peak_to_peak = p;
    m.period = t;
    m.t1 = 1072958400.5;
    return m;
}

TEST(GroundAmplitudeAfr, TakesTheFirstLocationWithATableAndDividesByTheFileCalib) {
    FakeDatabase db;
    db.rows = {{"(LOCATION='10')", "FAP\n0.1 10 0\n1 20 0\n10 40 0"},
               {"SELECT FAP", ""},  // "??" gives a row without table rows: not found
               {"FROM FILELIST", "4"}};
    RecordingMessenger messenger;
    const auto g = ground_amplitude_afr(measurement(kBandPass, 100.0, 2.0), db.query(), "", false, messenger);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->amplitude, 100.0 * (10 + (20 - 10) * (0.5 - 0.1) / 0.9) / 4 / 2, 1e-6);
    EXPECT_EQ(g->magnification, -1.0);
    EXPECT_EQ(g->period, 2.0);
    EXPECT_TRUE(messenger.boxes.empty());
    ASSERT_EQ(db.statements.size(), 3u);
    EXPECT_NE(db.statements[0].find("(LOCATION='?" "?')"), std::string::npos);
    EXPECT_NE(db.statements[1].find("(LOCATION='10')"), std::string::npos);
}

// The table is flat at 10, so the amplitude is 8·10/divisor/2: 40 when the divisor is one, 16 for
// calib 2.5. With wfd set, the 2.5 is ignored.
TEST(GroundAmplitudeAfr, FileCalibThatMeansNoCalibrationDividesByOne) {
    struct Case {
        std::optional<std::string> calib;
        bool wfd;
        double divisor;
    } cases[] = {{"32484", false, 1}, {"0", false, 1}, {std::nullopt, false, 1}, {"2.5", false, 2.5}, {"2.5", true, 1}};
    for (const auto& c : cases) {
        FakeDatabase db;
        db.rows = {{"SELECT FAP", "0.1 10 0\n10 10 0"}};
        // Without a FILELIST row the calib query gets no value, which is the std::nullopt case.
        if (c.calib) db.rows.push_back({"FROM FILELIST", *c.calib});
        RecordingMessenger messenger;
        const auto g = ground_amplitude_afr(measurement(kBandPass, 8.0, 1.0), db.query(), "", c.wfd, messenger);
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(g->amplitude, 8.0 * 10 / c.divisor / 2) << c.calib.value_or("no row") << " wfd " << c.wfd;
    }
}

// The database has no rows, so every SELECT answers nothing and the file is read. Period 0.05 s is
// 20 Hz, above 10 Hz, so the end value 5 is used. Period 100 s is 0.01 Hz, giving 1. Period 2 s is
// 0.5 Hz, interpolated as 1 + 0.4/0.9 ≈ 1.44.
TEST(GroundAmplitudeAfr, FallsBackToTheAfrFileWhichHoldsItsEndValues) {
    test::TempFolder dir;
    // The result is dereferenced because a plain name such as "FUR.BHZ" stays inside RESPONSE and
    // so yields a path.
    const std::string file = *afr_file_path(dir.path().string(), "FUR.BHZ");
    test::write_file(file, "3\n0.1 1\n1 2\n10 5\n");
    FakeDatabase db;
    RecordingMessenger messenger;
    struct Case {
        double period, afr;
    } cases[] = {{0.05, 5}, {1.0, 2}, {100.0, 1}, {2.0, 1 + (2 - 1) * (0.5 - 0.1) / 0.9}};
    for (const auto& c : cases) {
        const auto g = ground_amplitude_afr(measurement(kBandPass, 10.0, c.period), db.query(), file, true, messenger);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->amplitude, 10.0 * c.afr / 2, 1e-6) << c.period;
    }
    EXPECT_TRUE(messenger.boxes.empty());
}

// There are three ways to fail, and each yields exactly one box. A missing file gives an "Error"
// box naming the file, channel and station. A database failure passes its text through under
// "Database error". A bad FAP row is named by its row number.
TEST(GroundAmplitudeAfr, ReportsWhatIsMissingOrBroken) {
    test::TempFolder dir;
    const std::string missing = dir.file("RESPONSE/none.afr");
    {
        FakeDatabase db;
        RecordingMessenger messenger;
        EXPECT_FALSE(ground_amplitude_afr(measurement(kBandPass, 1, 1), db.query(), missing, false, messenger));
        ASSERT_EQ(messenger.boxes.size(), 1u);
        EXPECT_EQ(messenger.boxes[0].text,
                  "File not found " + missing + " with AFR for channel 'BHZ' station 'FUR'");
        EXPECT_EQ(messenger.boxes[0].caption, "Error");
        EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);
    }
    {
        FakeDatabase db;
        db.failure = "[unixODBC] connection lost";
        RecordingMessenger messenger;
        EXPECT_FALSE(ground_amplitude_afr(measurement(kBandPass, 1, 1), db.query(), missing, false, messenger));
        ASSERT_EQ(messenger.boxes.size(), 1u);
        EXPECT_EQ(messenger.boxes[0].text, "[unixODBC] connection lost");
        EXPECT_EQ(messenger.boxes[0].caption, "Database error");
    }
    {
        FakeDatabase db;
        // The table's second row cannot be parsed, and the call returns false with a message that
        // points at row 2.
        db.rows = {{"SELECT FAP", "0.1 1\nbroken row"}};
        RecordingMessenger messenger;
        EXPECT_FALSE(ground_amplitude_afr(measurement(kBandPass, 1, 1), db.query(), missing, false, messenger));
        ASSERT_EQ(messenger.boxes.size(), 1u);
        EXPECT_NE(messenger.boxes[0].text.find("row 2"), std::string::npos) << messenger.boxes[0].text;
    }
}

// Converted traces skip the database entirely. For peak-to-peak 300 the amplitude is 300/1000/2 =
// 0.15. A normalized Wood-Anderson trace is also divided by the instrument response at 0.5 Hz,
// which is then reported as the magnification. Velocity has no defined response, so its
// magnification stays -1 even when normalized. Displacement reports 1.
TEST(GroundAmplitude, ConvertedTracesAreInNanometresEitherWay) {
    const double wa_at_2s = instrument_response(kPzWoodAnderson, 0.5);
    struct Case {
        int type;
        bool normalize;
        double amplitude, magnification;
    } cases[] = {
        {kPzVelocity, true, 300.0 / 2000, -1},  // no response defined for velocity
        {kPzDisplacement, true, 300.0 / 2000, 1},
        {kPzWoodAnderson, false, 300.0 / 2000, -1},
        {kPzWoodAnderson, true, 300.0 / 1000 / wa_at_2s / 2, wa_at_2s},
        {kAfrWoodAnderson, true, 300.0 / 2000, -1},
    };
    for (const auto& c : cases) {
        auto m = measurement(c.type, 300.0, 2.0);
        m.normalize = c.normalize;
        FakeDatabase db;
        RecordingMessenger messenger;
        // Both routes are iterated as one initializer list, so each case is checked for both
        // functions alike.
        for (const auto& g : {ground_amplitude_afr(m, db.query(), "", false, messenger),
                              ground_amplitude_calib(m, std::nullopt, messenger)}) {
            ASSERT_TRUE(g) << c.type;
            EXPECT_DOUBLE_EQ(g->amplitude, c.amplitude) << c.type;
            EXPECT_DOUBLE_EQ(g->magnification, c.magnification) << c.type;
        }
        EXPECT_TRUE(db.statements.empty());
    }
}

// Calib route: 0.5 s · 50 · calib 2 / 1000 / 2 = 0.025. An absent or negative calib gives the
// "Error KRO" box instead.
TEST(GroundAmplitudeCalib, UsesTheBlockCalibOrSaysItIsMissing) {
    RecordingMessenger messenger;
    const auto g = ground_amplitude_calib(measurement(kBandPass, 50.0, 0.5), 2.0, messenger);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->amplitude, 0.5 * 50.0 * 2.0 / 1000 / 2);
    EXPECT_EQ(g->magnification, -1.0);

    for (std::optional<double> calib : {std::optional<double>{}, std::optional<double>{-1.0}}) {
        RecordingMessenger m;
        EXPECT_FALSE(ground_amplitude_calib(measurement(kBandPass, 50.0, 0.5), calib, m));
        ASSERT_EQ(m.boxes.size(), 1u);
        EXPECT_EQ(m.boxes[0].text, "No calib and calper for channel 'BHZ' station 'FUR'");
        EXPECT_EQ(m.boxes[0].caption, "Error KRO");
    }

    // Each block covers 1000 samples at 10 sps, which is 100 s. Block a spans 100–200 and block b
    // spans 200–300. At 200 the calib of b, the block starting there, wins. Time 300 is past b's
    // end, so the result is nullopt.
    KRODataBlockArray blocks("FUR", "BHZ");
    KRODataBlock a;
    a.sps = 10;
    a.start = 100;
    a.samples.resize(1000);
    a.calib = 3;
    KRODataBlock b = a;
    b.start = 200;
    b.calib = 5;
    blocks.append(a);
    blocks.append(b);
    EXPECT_EQ(block_calib_at(blocks, 150), 3.0);
    EXPECT_EQ(block_calib_at(blocks, 200), 5.0);
    EXPECT_EQ(block_calib_at(blocks, 300), std::nullopt);
}

TEST(Simulate, ReportsMissingDescriptionsAndKeepsTheSeries) {
    const std::vector<float> series(100, 1.0f);
    ConversionSources sources;
    sources.sta = "FUR";
    sources.chan = "BHZ";
    sources.span_start = 1072958400.25;
    FakeDatabase db;
    // The query captures `db`, which lives until the end of the test and therefore covers all
    // three blocks.
    sources.query = db.query();
    {
        RecordingMessenger messenger;
        EXPECT_FALSE(simulate(series, 20.0, kPzWoodAnderson, sources, messenger));
        ASSERT_EQ(messenger.boxes.size(), 1u);
        EXPECT_EQ(messenger.boxes[0].text, "Error opening calibration table for channel BHZstation FUR");
        EXPECT_EQ(messenger.boxes[0].caption, "");
        // All three location lookups found nothing before the message was sent.
        EXPECT_EQ(db.statements.size(), 3u) << "locations ??, 10 and 00 are tried";
    }
    {
        RecordingMessenger messenger;
        // This file path stays set for the third block as well.
        sources.afr_file = "/nonexistent/RESPONSE/FUR.BHZ";
        EXPECT_FALSE(simulate(series, 20.0, kAfrWoodAnderson, sources, messenger));
        EXPECT_EQ(messenger.beeps, 1);
        EXPECT_TRUE(messenger.boxes.empty());
    }
    {
        RecordingMessenger messenger;
        EXPECT_FALSE(simulate(series, 20.0, kAfrVelocity, sources, messenger));
        EXPECT_EQ(messenger.boxes.size(), 1u);
    }
}

TEST(Simulate, ConvertsWithThePolesAndZerosOfTheDatabase) {
    FakeDatabase db;
    db.rows = {{"(LOCATION='00')", "ZEROS 0\nPOLES 0\nCONSTANT 1e9\n"}};
    ConversionSources sources;
    sources.sta = "FUR";
    sources.chan = "BHZ";
    sources.query = db.query();
    std::vector<float> series(400);
    for (std::size_t j = 0; j < series.size(); ++j) series[j] = static_cast<float>(std::cos(0.2 * double(j)));
    RecordingMessenger messenger;
    const auto out = simulate(series, 20.0, kPzDisplacement, sources, messenger);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), series.size());
    EXPECT_NEAR((*out)[200], series[200], 0.02) << "a flat recording of 1e9 gives the input back";
    EXPECT_TRUE(messenger.boxes.empty());
}

TEST(Simulate, ConversionsOnSeveralThreadsEqualOneAtATime) {
    // Series of different lengths (different transform plans) and both routes.
    std::vector<std::vector<float>> series;
    // The 1000 length appears twice, so two series share a length while the others differ.
    for (std::size_t n : {1000u, 999u, 1024u, 777u, 1000u, 1501u})
        series.push_back(std::vector<float>(n));
    for (std::size_t s = 0; s < series.size(); ++s)
        for (std::size_t j = 0; j < series[s].size(); ++j)
            series[s][j] = static_cast<float>(std::sin(0.03 * double(j) * double(s + 1)) + 0.001 * double(j % 7));
    std::vector<ConversionResponse> responses(series.size());
    for (std::size_t s = 0; s < responses.size(); ++s) {
        ConversionResponse& r = responses[s];
        // Odd indexes take the AFR route and even indexes the pole-zero route, so both run side by
        // side.
        r.code = s % 2 ? kAfrWoodAnderson : kPzWoodAnderson;
        ASSERT_TRUE(parse_poles_zeros("ZEROS 3\nPOLES 2\n-0.037 0.037\n-0.037 -0.037\nCONSTANT 6e8\n", r.poles_zeros));
        r.afr.frequency = {0.1, 1.0, 10.0};
        r.afr.amplitude = {100.0, 10.0, 1.0};
    }
    std::vector<std::vector<float>> alone(series.size()), together(series.size());
    // Each reference result comes from one sequential call before any parallel run starts.
    for (std::size_t s = 0; s < series.size(); ++s) ASSERT_TRUE(run_conversion(series[s], 20.0, responses[s], alone[s]));
    parallel_for(series.size(), [&](std::size_t s) { EXPECT_TRUE(run_conversion(series[s], 20.0, responses[s], together[s])); }, 4);
    for (std::size_t s = 0; s < series.size(); ++s) {
        ASSERT_EQ(alone[s].size(), series[s].size());
        // memcmp demands bit-for-bit equality, not just closeness.
        EXPECT_EQ(std::memcmp(alone[s].data(), together[s].data(), alone[s].size() * sizeof(float)), 0) << s;
    }
}

}  // namespace
}  // namespace kro
