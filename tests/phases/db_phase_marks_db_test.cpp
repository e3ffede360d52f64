// The stored picks of a channel read back as display marks, on SQLite and
// PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>

#include "db/events.hpp"
#include "db_test_support.hpp"
#include "phases/db_phase_marks.hpp"

namespace kro {
namespace {

class DbPhaseMarksRead : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
    }
    void arrival(const char* sta, const char* chan, const char* phase, double time) {
        ArrivalRow r;
        r.eventid = "E1";
        r.sta = sta;
        r.chan = chan;
        r.iphase = phase;
        r.itime = time;
        insert_arrival(main, r);
    }
};

TEST_F(DbPhaseMarksRead, TheChannelsPicksInsideTheSpanBoundsIncluded) {
    const double t = 1623467850.0;
    arrival("O'B", "HHZ", "Pg", t);             // on the start
    arrival("O'B", "HHZ", "Sg", t + 60.0);      // on the end
    arrival("O'B", "HHZ", "Pn", t + 60.001);    // after the span
    arrival("O'B", "HHN", "Pg", t + 5.0);       // other channel
    arrival("FUR", "HHZ", "Pg", t + 5.0);       // other station
    auto marks = read_phase_marks(main, t, t + 60.0, "O'B", "HHZ");
    ASSERT_EQ(marks.size(), 2u);
    std::sort(marks.begin(), marks.end(), [](const PHASELIST& a, const PHASELIST& b) { return a.time < b.time; });
    EXPECT_EQ(marks[0].phase, "Pg");
    EXPECT_EQ(marks[0].time, t);
    EXPECT_EQ(marks[1].phase, "Sg");
    EXPECT_TRUE(read_phase_marks(main, t, t + 60.0, "O", "HHZ").empty());
}

}  // namespace
}  // namespace kro
