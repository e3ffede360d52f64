/*
 * Tests building a pick from the pick form, copying a pick to several channels, and editing a pick
 * in place. It also tests parsing a typed date and time of day, and the preselected phase sets
 * read from a profile file. Whether a pick is included follows the phase name table: a phase is
 * included only when its curve is available.
 */
#include "phases/pick_forms.hpp"

#include <gtest/gtest.h>

#include "phases/phase_sets.hpp"

namespace kro {
namespace {

class PickFormsTest : public ::testing::Test {
protected:
    // Only Pg has a curve available, so only Pg picks come out included.
    void SetUp() override { names.set_curve_available(names.phase_index("Pg"), true); }
    int index(const char* name) const { return names.phase_index(name); }
    PhaseNameTable names;
    KROPhases picks;
};

TEST_F(PickFormsTest, MarkedPickCarriesTheFormAndTheIncludedRule) {
    PickForm form;
    form.phase = "Pg";
    form.first_motion = 0;
    form.weight_class = 1;
    form.onset = kOnsetImpulsive;
    form.channel_type = "BH";
    form.comment = std::string(100, 'c');
    form.filter = "BP 1-5";
    const auto p = marked_pick(form, 3, 1, 1623467870.25, 0.4, names);
    ASSERT_TRUE(p);
    EXPECT_EQ(key_of(*p), (PhaseKey{3, 1, index("Pg")}));
    EXPECT_EQ(p->time, 1623467870.25);
    // hundredths holds the fraction of the second, so .25 gives 25.
    EXPECT_EQ(p->hundredths, 25);
    EXPECT_EQ(p->deltim, 0.4);
    EXPECT_EQ(p->included, 1);
    EXPECT_EQ(p->own, 1);
    EXPECT_EQ(p->onset, kOnsetImpulsive);
    // The 100-character comment is cut to kRemarkLength.
    EXPECT_EQ(p->remark.size(), static_cast<std::size_t>(kRemarkLength));
    EXPECT_EQ(p->amplitude_filter, "BP 1-5");
    form.phase = "Sg";  // no curve loaded
    EXPECT_EQ(marked_pick(form, 3, 1, 1.0, 0.0, names)->included, 0);
    form.phase = "Xyz";
    // An unknown phase name yields no pick at all.
    EXPECT_FALSE(marked_pick(form, 3, 1, 1.0, 0.0, names));
}

TEST_F(PickFormsTest, CopyToOtherChannelsGivesOnePickPerChannelAtOneTime) {
    int arid = 100;
    // Each inserted pick draws the next arid, counting up from 100.
    picks.set_arid_source([&] { return arid++; });
    PickForm form;
    form.phase = "Pg";
    const auto p = marked_pick(form, 0, 0, 50.0, 0.1, names);
    // The list repeats the pick's own channel 0, yet only three picks result. They are returned in
    // channel order and get their arids in that same order.
    EXPECT_EQ(insert_marked_pick(picks, *p, {1, 0, 2}), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(picks.count(), 3);
    for (int c = 0; c < 3; ++c) {
        const SEISMIC_PHASE* q = picks.find_phase(0, c, index("Pg"));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->time, 50.0);
        EXPECT_EQ(q->arid, 100 + c);  // each an arrival of its own
    }
}

TEST_F(PickFormsTest, PhaseEditorChangesInPlaceAndRefusesADuplicate) {
    SEISMIC_PHASE a;
    a.phase_index = index("Pg");
    a.included = 1;
    a.own = 0;
    a.set_time(20.0);
    picks.insert_phase(a);
    SEISMIC_PHASE b = a;
    b.phase_index = index("Sg");
    b.set_time(30.0);
    picks.insert_phase(b);

    PickForm form = form_of(*picks.find_phase(0, 0, index("Pg")), names);
    // The pick has an empty channel type, and form_of shows it as the first entry.
    EXPECT_EQ(form.channel_type, "BP");  // empty type shows the first entry
    form.phase = "Sg";
    PhaseKey key{0, 0, index("Pg")};
    // Renaming Pg to Sg would collide with the Sg pick on the same station and channel, so the
    // pick is left unchanged.
    EXPECT_EQ(edit_phase(picks, key, form, names), PhaseEdit::AlreadyExists);
    EXPECT_EQ(picks.find_phase(0, 0, index("Pg"))->included, 1);

    // Pn has no available curve, so the edited pick loses its inclusion. The time stays, and the
    // pick becomes own.
    form.phase = "Pn";  // curve missing: no longer included
    form.weight_class = 2;
    form.comment = "re-read";
    EXPECT_EQ(edit_phase(picks, key, form, names), PhaseEdit::Changed);
    // edit_phase moves the caller's key to the new phase.
    EXPECT_EQ(key, (PhaseKey{0, 0, index("Pn")}));
    const SEISMIC_PHASE* edited = picks.phase_at(0);
    EXPECT_EQ(edited->phase_index, index("Pn"));
    EXPECT_EQ(edited->time, 20.0);
    EXPECT_EQ(edited->included, 0);
    EXPECT_EQ(edited->own, 1);
    EXPECT_EQ(edited->weight_class, 2);
    EXPECT_EQ(edited->remark, "re-read");

    form.phase = "Nope";
    EXPECT_EQ(edit_phase(picks, key, form, names), PhaseEdit::UnknownPhase);
    PhaseKey gone{5, 0, 0};
    // The phase is still "Nope" here, so getting NoPick shows that a missing pick is reported
    // before an unknown name.
    EXPECT_EQ(edit_phase(picks, gone, form, names), PhaseEdit::NoPick);
}

TEST(InsertPhase, DateAndTimeOfDay) {
    // Midnight of the day all cases use; each offset is counted in seconds from it.
    const double day = calendar_to_time(2021, 6, 12, 0, 0, 0.0);
    struct Case {
        const char* date;
        const char* time;
        std::optional<double> offset;  // seconds into the day
    } cases[] = {
        {"12/06/2021", "03:17:45.25", 3 * 3600 + 17 * 60 + 45.25},
        {"12-06-2021", "3 17 45", 3 * 3600 + 17 * 60 + 45.0},
        {"12.06.2021", "00:00:00.00", 0.0},
        {"12/06/2021", "07", 7 * 3600.0},
        {"31/06/2021", "00:00:00", std::nullopt},  // no such day
        {"12/13/2021", "00:00:00", std::nullopt},
        {"12/06", "00:00:00", std::nullopt},
        {"twelfth", "00:00:00", std::nullopt},
        {"12/06/2021", "25:00:00", std::nullopt},
        {"12/06/2021", "10:61:00", std::nullopt},
        {"12/06/2021", "10:00:nan", std::nullopt},
        {"12/06/2021", "", std::nullopt},
    };
    // The date is day/month/year with "/", "-" or "." between the parts. The time may use colons
    // or blanks and may give only the hour. Out-of-range parts, a missing year, nan and empty text
    // are all refused.
    for (const auto& c : cases) {
        const auto t = insert_time(c.date, c.time);
        ASSERT_EQ(t.has_value(), c.offset.has_value()) << c.date << " " << c.time;
        if (t) {
            EXPECT_NEAR(*t - day, *c.offset, 1e-3) << c.date << " " << c.time;
        }
    }
    EXPECT_TRUE(valid_insert_date("29/02/2024"));
    // 2024 is a leap year and 2023 is not.
    EXPECT_FALSE(valid_insert_date("29/02/2023"));
}

TEST(PhaseSets, ParsingSkipsSeparatorsBlanksAndUnknownNames) {
    const PhaseNameTable names;
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"Pn; Sn ,\tPg", {"Pn", "Sn", "Pg"}},
        {" P n ;;, S", {"Pn", "S"}},  // blanks inside a name are skipped too
        {"Pn;Boom;Sg;", {"Pn", "Sg"}},
        {"", {}},
        {" ; , ", {}},
    };
    // Names not in the table, such as "Boom", are dropped.
    for (const auto& c : cases) EXPECT_EQ(parse_phase_set(c.text, names), c.names) << c.text;
    // Each name is followed by a semicolon, the last one too.
    EXPECT_EQ(phase_set_text({"Pn", "Sn"}), "Pn;Sn;");
}

// ACTIVE 1 selects the Regional key, and the known names listed there are offered, followed by the
// marks without curve. A missing section, a missing key, an unknown ACTIVE number or a list with
// no known name offers every phase.
TEST(PhaseSets, ActiveListFollowsTheActiveKey) {
    const PhaseNameTable names;
    std::vector<std::string> all;
    for (int i = 0; i < names.phase_count(); ++i) all.push_back(names.phase_name(i));
    std::vector<std::string> regional = {"Pn", "Sn", "Pg"};
    for (const auto& m : phase_marks_without_curve()) regional.push_back(m);
    struct Case {
        const char* ini;
        std::vector<std::string> offered;
    } cases[] = {
        {"", all},
        {"[PRESELECTED PHASES]\nACTIVE=1\nRegional=Pn; Sn,Pg ;Zz\n", regional},
        {"[PRESELECTED PHASES]\nACTIVE=0\nRegional=Pn\n", all},  // no Teleseismic key
        {"[PRESELECTED PHASES]\nACTIVE=2\nLocal=Zz;\n", all},    // nothing known in the list
        {"[PRESELECTED PHASES]\nACTIVE=7\nRegional=Pn\n", all},
    };
    for (const auto& c : cases) {
        ProfileFile ini;
        ini.parse(c.ini);
        EXPECT_EQ(active_phase_list(ini, names), c.offered) << c.ini;
    }
}

}  // namespace
}  // namespace kro
