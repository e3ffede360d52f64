// The rows of the phase list: cell texts, state images, header sorts,
// in-place edits; and the .arr load and add commands.

#include "phases/phase_list_rows.hpp"

#include <gtest/gtest.h>

#include "../core/test_support.hpp"
#include "core/time.hpp"
#include "phases/phase_storage.hpp"

namespace kro {
namespace {

// Three stations, each with HHZ and HHN in slots 0 and 1, and curves for Pg and Sg only; scope()
// bundles the event, tables, notifier and messenger for read_phase_file.
struct ListSetup {
    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    EventNotifier notifier;
    RecordingMessenger messenger;
    ListSetup() {
        for (const char* sta : {"FUR", "ABC", "ZUG"}) {
            CScreenFields& s = stations.add_station(0);
            s.name = sta;
            s.slots[0].name = "HHZ";
            s.slots[1].name = "HHN";
        }
        names.set_curve_available(names.phase_index("Pg"), true);
        names.set_curve_available(names.phase_index("Sg"), true);
    }
    SEISMIC_PHASE pick(int station, int channel, const char* phase, double t) const {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.set_time(t);
        return p;
    }
    PhaseListScope scope() { return PhaseListScope{event, stations, names, notifier, messenger}; }
};

const double kT = calendar_to_time(2021, 6, 12, 3, 17, 50.0);

// Reads one cell of a row by its column enum.
std::string cell(const PhaseRowTexts& t, PhaseColumn c) { return t[static_cast<std::size_t>(c)]; }

TEST(PhaseListRows, FillTextsOfAMeasuredPick) {
    ListSetup s;
    SEISMIC_PHASE p = s.pick(0, 1, "Sg", kT + 0.125);
    p.onset = kOnsetWeak;
    p.first_motion = 1;
    p.weight_class = 2;
    p.residual_valid = 1;
    p.residual = -0.25f;
    p.amplitude_measured = 1;
    p.amplitude = 1.5f;
    p.period = 0.25f;
    p.azimuth_valid = 1;
    p.azimuth = 123.44f;
    p.distance = 1.2346f;
    p.mb = 3.46f;
    p.mwa = 2.0f;
    p.energy_class = 9.5;
    p.coda = 42.0;
    const PhaseRowTexts t = phase_row_texts(p, s.stations, s.names);
    // Weak onset, first motion 1 and weight class 2 give 'WD2'; 50.125 s shows as 50.13, azimuth
    // 123.44 as 123.4, distance 1.2346 as 1.235 and mb 3.46 as 3.5; fields without a value stay
    // empty.
    const PhaseRowTexts expected = {"FUR", "HHN", "Sg", "WD2", "03:17:50.13 12/06/2021", "-0.250", "1.5000", "0.25",
                                    "123.4", "", "1.235", "3.5", "", "", "", "2.0", "9.500", "42.0", ""};
    EXPECT_EQ(t, expected);
}

TEST(PhaseListRows, UnmeasuredPickHasOnlyItsNamesAndTime) {
    ListSetup s;
    const SEISMIC_PHASE p = s.pick(2, 0, "Pg", kT);
    const PhaseRowTexts t = phase_row_texts(p, s.stations, s.names);
    // Default onset, first motion and weight class read 'EU4'.
    EXPECT_EQ(cell(t, PhaseColumn::Arrival), "EU4");
    for (int c = static_cast<int>(PhaseColumn::Residual); c < kPhaseListColumns; ++c)
        EXPECT_EQ(t[static_cast<std::size_t>(c)], "") << phase_list_titles()[static_cast<std::size_t>(c)];
}

TEST(PhaseListRows, RefreshWritesTheShortOnsetAndLongNumbers) {
    ListSetup s;
    SEISMIC_PHASE p = s.pick(0, 0, "Pg", kT);
    p.onset = kOnsetWeak;
    p.first_motion = 8;
    p.amplitude_measured = 1;
    p.amplitude = 1.5f;
    p.period = 0.25f;
    // The Refresh pass gives another arrival text for the same pick ('Er4' against 'Wr4') and six
    // decimals for amplitude and period.
    const PhaseRowTexts t = phase_row_texts(p, s.stations, s.names, RowPass::Refresh);
    EXPECT_EQ(cell(t, PhaseColumn::Arrival), "Er4");
    EXPECT_EQ(cell(phase_row_texts(p, s.stations, s.names), PhaseColumn::Arrival), "Wr4");
    EXPECT_EQ(cell(t, PhaseColumn::Amplitude), "1.500000");
    EXPECT_EQ(cell(t, PhaseColumn::Period), "0.250000");
}

TEST(PhaseListRows, TimeRoundsToTheNearestHundredthAcrossTheSecond) {
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0.0, "03:17:50.00"}, {0.994, "03:17:50.99"}, {0.995, "03:17:51.00"}, {0.9999, "03:17:51.00"},
                 {0.004, "03:17:50.00"}, {0.015, "03:17:50.02"}};
    // From .995 up the time carries into the next second, and .015 rounds up to .02.
    for (const auto& c : cases)
        EXPECT_EQ(arrival_time_text(kT + c.fraction).substr(0, 11), c.text) << c.fraction;
    // The carry runs through minutes, hours, day and year, so the date part changes too.
    EXPECT_EQ(arrival_time_text(calendar_to_time(2021, 12, 31, 23, 59, 59.999)), "00:00:00.00 01/01/2022");
}

TEST(PhaseListRows, StateImages) {
    SEISMIC_PHASE p;
    p.included = 1;
    EXPECT_EQ(row_state(p), RowState::Included);
    p.included = 0;
    EXPECT_EQ(row_state(p), RowState::NotIncluded);
    // A pick with own 0 shows as Predicted; here included is still 0.
    p.own = 0;
    EXPECT_EQ(row_state(p), RowState::Predicted);
}

// Names each row as station.phase so an order compares as plain strings.
std::vector<std::string> order(const std::vector<const SEISMIC_PHASE*>& rows, const ListSetup& s) {
    std::vector<std::string> out;
    for (const SEISMIC_PHASE* p : rows)
        out.push_back(s.stations.at(p->station_index).name + "." + s.names.phase_name(p->phase_index));
    return out;
}

TEST(PhaseListRows, HeaderSorts) {
    ListSetup s;
    std::vector<SEISMIC_PHASE> picks = {s.pick(2, 0, "Pg", kT + 1), s.pick(0, 1, "Sg", kT + 5), s.pick(0, 0, "Pg", kT + 2),
                                        s.pick(1, 0, "Pn", kT + 3)};
    picks[0].distance = 0.5f;
    // A distance of -1 means none, and it sorts after distance 0.
    picks[1].distance = -1.0f;
    picks[2].distance = 0.0f;
    picks[3].distance = 0.25f;
    std::vector<const SEISMIC_PHASE*> rows;
    for (const auto& p : picks) rows.push_back(&p);
    const struct {
        PhaseColumn column;
        std::vector<std::string> expected;
    } cases[] = {
        {PhaseColumn::Station, {"ABC.Pn", "FUR.Pg", "FUR.Sg", "ZUG.Pg"}},
        {PhaseColumn::Channel, {"FUR.Sg", "ABC.Pn", "FUR.Pg", "ZUG.Pg"}},
        {PhaseColumn::Phase, {"ZUG.Pg", "FUR.Pg", "ABC.Pn", "FUR.Sg"}},
        {PhaseColumn::Time, {"ZUG.Pg", "FUR.Pg", "ABC.Pn", "FUR.Sg"}},
        // Positive distances ascending, then distance 0, then none.
        {PhaseColumn::Distance, {"ABC.Pn", "ZUG.Pg", "FUR.Pg", "FUR.Sg"}},
        {PhaseColumn::Amplitude, {"ZUG.Pg", "FUR.Sg", "FUR.Pg", "ABC.Pn"}},
    };
    // Each case sorts its own copy, so every column starts from the same input order.
    for (const auto& c : cases) {
        auto sorted = rows;
        sort_phase_rows(sorted, c.column, s.stations, s.names);
        EXPECT_EQ(order(sorted, s), c.expected) << phase_list_titles()[static_cast<std::size_t>(c.column)];
        // Only Amplitude reports that it does not sort, and its case expects the input order
        // unchanged.
        EXPECT_EQ(column_sorts(c.column), c.column != PhaseColumn::Amplitude);
    }
}

TEST(PhaseListRows, InPlaceEdits) {
    const struct {
        PhaseColumn column;
        const char* text;
        std::optional<std::string> shown;
    } cases[] = {
        {PhaseColumn::Azimuth, " 12.34 ", "12.3"},
        {PhaseColumn::Azimuth, "", ""},
        {PhaseColumn::Distance, "1.5", "1.500"},
        {PhaseColumn::Mb, "4.25", "4.2"},
        {PhaseColumn::Mwa, "", ""},
        {PhaseColumn::Ms, "4,5", std::nullopt},
        {PhaseColumn::Ms, "nan", std::nullopt},
        {PhaseColumn::Mplp, "1e300", std::nullopt},
        {PhaseColumn::BackAzimuth, "33", ""},
        {PhaseColumn::Station, "X", std::nullopt},
        {PhaseColumn::Residual, "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SEISMIC_PHASE p;
        p.azimuth_valid = 1;
        p.azimuth = 7.0f;
        p.ms = 3.0f;
        p.mplp = 3.0f;
        const SEISMIC_PHASE before = p;
        // The result is the text to show, or nullopt when the edit is refused: a comma decimal,
        // nan, an out-of-range number and the Station and Residual columns are refused, and an
        // empty text clears the value. BackAzimuth takes the text but shows nothing and leaves the
        // field as it was; mb 4.25 shows as 4.2.
        EXPECT_EQ(apply_cell_edit(p, c.column, c.text), c.shown) << c.text;
        if (!c.shown || c.column == PhaseColumn::BackAzimuth) {
            EXPECT_EQ(p.ms, before.ms);
            EXPECT_EQ(p.mplp, before.mplp);
            EXPECT_EQ(p.back_azimuth, before.back_azimuth);
        }
    }
    SEISMIC_PHASE p;
    p.azimuth_valid = 1;
    // Clearing the azimuth sets azimuth_valid to 0 and the value to -1, a number sets both again,
    // and clearing mb stores -1.
    ASSERT_TRUE(apply_cell_edit(p, PhaseColumn::Azimuth, ""));
    EXPECT_EQ(p.azimuth_valid, 0);
    EXPECT_EQ(p.azimuth, -1.0f);
    ASSERT_TRUE(apply_cell_edit(p, PhaseColumn::Azimuth, "200"));
    EXPECT_EQ(p.azimuth_valid, 1);
    EXPECT_EQ(p.azimuth, 200.0f);
    ASSERT_TRUE(apply_cell_edit(p, PhaseColumn::Mb, ""));
    EXPECT_EQ(p.mb, -1.0f);
}

TEST(PhaseListRows, ColumnWidthsText) {
    using W = std::vector<std::optional<int>>;
    // Blanks around a number are accepted; zero, negative, non-integer, text and empty entries
    // become nullopt but keep their positions.
    EXPECT_EQ(parse_column_widths("100,50, 70"), (W{100, 50, 70}));
    EXPECT_EQ(parse_column_widths("0,-5,abc,12.5,,80"), (W{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                          std::nullopt, 80}));
    // Empty text gives no entries, not one empty entry.
    EXPECT_EQ(parse_column_widths(""), W{});
    EXPECT_EQ(column_widths_text({100, 50, 7}), "100,50,7");
}

// Written and read back, a pick keeps its station, channel, phase, time,
// deltim, first motion (codes 5-8), onset I/E, amplitude and period; its
// azimuth, weight class and residual are not carried.
TEST(PhaseFile, RoundTripCarriesAndDropsTheFileFields) {
    ListSetup s;
    test::TempFolder folder;
    SEISMIC_PHASE p = s.pick(1, 1, "Sg", kT + 0.25);
    p.deltim = 0.15;
    p.first_motion = 7;
    p.onset = kOnsetImpulsive;
    p.amplitude_measured = 1;
    p.amplitude = 2.5f;
    p.period = 0.4f;
    p.azimuth_valid = 1;
    p.azimuth = 80.0f;
    p.weight_class = 3;
    p.residual_valid = 1;
    p.residual = 0.5f;
    s.event.picks.insert_phase(p);
    s.event.picks.insert_phase(s.pick(0, 0, "Pg", kT));
    const std::string path = folder.file("list.arr");
    ASSERT_TRUE(write_arr_file(path, s.event.picks, s.stations, s.names));

    ListSetup back;
    RecordingObserver observer;
    back.notifier.subscribe(&observer);
    // Loading with false replaces the event's picks; the observer holds one entry after two picks
    // load, so the load reports to it once.
    ASSERT_TRUE(read_phase_file(path, back.scope(), false));
    ASSERT_EQ(back.event.picks.count(), 2);
    EXPECT_EQ(observer.picks.size(), 1u);
    const SEISMIC_PHASE* r = back.event.picks.find_phase(1, 1, back.names.phase_index("Sg"));
    ASSERT_NE(r, nullptr);
    // Time is compared within 1e-5 because the file holds a fixed number of decimals.
    EXPECT_NEAR(r->time, p.time, 1e-5);
    EXPECT_DOUBLE_EQ(r->deltim, 0.15);
    EXPECT_EQ(r->first_motion, 7);
    EXPECT_EQ(r->onset, kOnsetImpulsive);
    EXPECT_EQ(r->amplitude_measured, 1);
    EXPECT_FLOAT_EQ(r->amplitude, 2.5f);
    EXPECT_FLOAT_EQ(r->period, 0.4f);
    EXPECT_EQ(r->azimuth_valid, 0);
    EXPECT_EQ(r->weight_class, 1);
    EXPECT_EQ(r->residual_valid, 0);
    EXPECT_EQ(r->included, 1);
}

TEST(PhaseFile, LoadReplacesAddKeepsAndAnUnreadableFileChangesNothing) {
    ListSetup s;
    test::TempFolder folder;
    KROPhases one;
    one.insert_phase(s.pick(0, 0, "Pg", kT));
    const std::string path = folder.file("one.arr");
    ASSERT_TRUE(write_arr_file(path, one, s.stations, s.names));

    s.event.picks.insert_phase(s.pick(2, 1, "Sg", kT + 9));
    // true adds: the file's Pg pick is a new key, so the count goes to 2; loading with false then
    // leaves only the file's pick.
    ASSERT_TRUE(read_phase_file(path, s.scope(), true));
    EXPECT_EQ(s.event.picks.count(), 2) << "add keeps the list";
    ASSERT_TRUE(read_phase_file(path, s.scope(), false));
    EXPECT_EQ(s.event.picks.count(), 1) << "load replaces it";

    // A missing file gives a failed Status and leaves the current list as it was.
    const Status missing = read_phase_file(folder.file("none.arr"), s.scope(), false);
    EXPECT_FALSE(missing);
    EXPECT_EQ(s.event.picks.count(), 1);
}

TEST(PhaseFile, NewPicksDrawTheirArids) {
    ListSetup s;
    test::TempFolder folder;
    KROPhases two;
    two.insert_phase(s.pick(0, 0, "Pg", kT));
    two.insert_phase(s.pick(1, 0, "Pg", kT + 1));
    const std::string path = folder.file("two.arr");
    ASSERT_TRUE(write_arr_file(path, two, s.stations, s.names));
    int next = 100;
    // Each pick read draws from the source in list order, so the picks get 100 and then 101.
    s.event.picks.set_arid_source([&next] { return next++; });
    ASSERT_TRUE(read_phase_file(path, s.scope(), false));
    EXPECT_EQ(s.event.picks.phase_at(0)->arid, 100);
    EXPECT_EQ(s.event.picks.phase_at(1)->arid, 101);
}

}  // namespace
}  // namespace kro
