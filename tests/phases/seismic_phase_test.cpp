/*
 * Unit tests for the phase records and their helpers. They cover copying of SEISMIC_PHASE,
 * calendar fields from set_time, the letters for onset and first-motion codes, and packing of
 * PhaseKey into bit fields. They also check that start_new_event resets a CurrentEvent and
 * notifies observers, and that append_phase_mark trims stored phase names.
 */
#include "phases/seismic_phase.hpp"

#include <gtest/gtest.h>

#include "core/observers.hpp"
#include "phases/current_event.hpp"
#include "phases/db_phase_marks.hpp"
#include "phases/phase_key.hpp"

namespace kro {
namespace {

TEST(SeismicPhase, CopyLeavesCommidUnsetButKeepsEverythingElse) {
    SEISMIC_PHASE p;
    p.commid = 77;
    p.arid = 12;
    p.remark = "clear onset";
    p.mb = 4.5f;
    // Both copy construction and assignment reset commid to -1, while arid, remark and mb keep
    // their values.
    const SEISMIC_PHASE copy(p);
    EXPECT_EQ(copy.commid, -1);
    EXPECT_EQ(copy.arid, 12);
    EXPECT_EQ(copy.remark, "clear onset");
    EXPECT_FLOAT_EQ(copy.mb, 4.5f);
    SEISMIC_PHASE assigned;
    assigned = p;
    EXPECT_EQ(assigned.commid, -1);
}

TEST(SeismicPhase, SetTimeFillsTheCalendarCopyWithTruncatedHundredths) {
    SEISMIC_PHASE p;
    p.set_time(1296705945.789);  // 2011-02-03 04:05:45.789
    EXPECT_EQ(p.year, 2011);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 3);
    EXPECT_EQ(p.hour, 4);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 45);
    // The fraction .789 is truncated to 78 hundredths, not rounded to 79.
    EXPECT_EQ(p.hundredths, 78);
}

TEST(SeismicPhase, CodeLetters) {
    struct Case {
        int code;
        char onset;
        char motion;
    };
    // Only codes 0 to 2 have an onset letter, and every other code gives '-'. Codes 4, 9 and -1
    // all give '?' for motion.
    const Case cases[] = {{0, 'E', 'U'}, {1, 'I', 'D'}, {2, 'W', '+'}, {3, '-', '-'}, {4, '-', '?'},
                          {5, '-', 'c'}, {8, '-', 'r'}, {9, '-', '?'}, {-1, '-', '?'}};
    for (const Case& c : cases) {
        EXPECT_EQ(onset_letter(c.code), c.onset) << c.code;
        EXPECT_EQ(first_motion_letter(c.code), c.motion) << c.code;
    }
    // The round trip stops at 8 because 9 shares the letter '?' with 4. An unknown letter returns
    // the fallback argument.
    for (int code = 0; code <= 8; ++code) EXPECT_EQ(first_motion_from_letter(first_motion_letter(code), 4), code);
    EXPECT_EQ(first_motion_from_letter('x', 4), 4);
    // Lowercase 'i' is accepted and gives code 1.
    EXPECT_EQ(onset_from_letter('i', 0), 1);
    EXPECT_EQ(onset_from_letter('x', 0), 0);
    EXPECT_EQ(first_motion_text(0), "Up");
    EXPECT_EQ(first_motion_text(1), "Dn");
}

TEST(PhaseKey, PacksIntoItsBitFields) {
    const PhaseKey keys[] = {{0, 0, 0}, {65535, 23, 255}, {1, 31, 1}, {300, 5, 60}};
    for (const PhaseKey& k : keys) {
        EXPECT_TRUE(packable(k));
        EXPECT_EQ(unpack_phase_key(pack_phase_key(k)), k);
    }
    // The first field takes bits 0 to 15, the second bits 16 to 20 and the third bits 21 to 28.
    // That is why 65535, 31 and 255 are the largest packable values.
    EXPECT_EQ(pack_phase_key({1, 2, 3}), 1u | (2u << 16) | (3u << 21));
    EXPECT_FALSE(packable({65536, 0, 0}));
    EXPECT_FALSE(packable({0, 32, 0}));
    EXPECT_FALSE(packable({0, 0, 256}));
}

TEST(CurrentEvent, NewEventClearsPicksHypocentreAndStationValues) {
    CurrentEvent e;
    e.picks.insert_phase(SEISMIC_PHASE{});
    e.hypocentre = Hypocentre{10.0f, 20.0f, 30.0f, 1e9, true};
    e.mb = 4.0f;
    e.size_station_values(3);
    e.station_distance[1] = 12.0f;
    EventNotifier notifier;
    RecordingObserver observer;
    notifier.subscribe(&observer);
    start_new_event(e, notifier);
    EXPECT_EQ(e.picks.count(), 0);
    EXPECT_FALSE(e.hypocentre.defined);
    EXPECT_EQ(e.hypocentre.origin_time, 0.0);
    EXPECT_EQ(e.mb, kNoEventMagnitude);
    EXPECT_EQ(e.ms, kNoEventMagnitude);
    EXPECT_EQ(e.station_distance[1], -1.0f);
    // A reset sends exactly one picks notification and one hypocentre notification.
    EXPECT_EQ(observer.picks.size(), 1u);
    EXPECT_EQ(observer.hypocentre, 1);
}

TEST(DbPhaseMarks, MarksKeepFifteenCharacters) {
    CPhasesArray marks;
    // Only the first 15 characters are kept and trailing blanks are dropped, so "extra" never
    // reaches the stored name.
    append_phase_mark(marks, 1.0, "PKPdf           extra");
    append_phase_mark(marks, 2.0, "Pn   ");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].phase, "PKPdf");
    EXPECT_EQ(marks[1].phase, "Pn");
}

}  // namespace
}  // namespace kro
