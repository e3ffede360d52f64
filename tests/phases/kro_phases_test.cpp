/*
 * Tests KROPhases, a list of picks kept in time order and keyed by station, channel and phase
 * indices. insert_phase puts a pick after any of equal time, replaces a pick with the same key and
 * hands new picks an arid from a settable source; find_phase, remove_phase and move_phase work by
 * key, and phase_at indexes the time order. The pick helper assigns time directly, and times
 * collects the times in iteration order.
 */
#include "phases/kro_phases.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kro {
namespace {

SEISMIC_PHASE pick(int station, int channel, int phase, double time, int included = 1) {
    SEISMIC_PHASE p;
    p.station_index = station;
    p.channel_index = channel;
    p.phase_index = phase;
    p.time = time;
    p.included = included;
    return p;
}

std::vector<double> times(const KROPhases& list) {
    std::vector<double> t;
    for (const auto& p : list) t.push_back(p.time);
    return t;
}

TEST(KROPhases, KeepsTimeOrderAndInsertionOrderForEqualTimes) {
    KROPhases list;
    list.insert_phase(pick(0, 0, 0, 30));
    list.insert_phase(pick(1, 0, 0, 10));
    list.insert_phase(pick(2, 0, 0, 20));
    list.insert_phase(pick(3, 0, 0, 20));
    EXPECT_EQ(times(list), (std::vector<double>{10, 20, 20, 30}));
    EXPECT_EQ(list.phase_at(1)->station_index, 2);
    EXPECT_EQ(list.phase_at(2)->station_index, 3);
    // phase_at gives null for any index outside 0 to count - 1.
    EXPECT_EQ(list.phase_at(4), nullptr);
    EXPECT_EQ(list.phase_at(-1), nullptr);
}

TEST(KROPhases, SameKeyReplacesAndMovesThePick) {
    KROPhases list;
    list.insert_phase(pick(0, 0, 0, 10));
    list.insert_phase(pick(1, 0, 0, 20));
    // Same key (0,0,0): the pick at 10 is replaced, and the new time of 30 moves it behind the
    // pick at 20.
    list.insert_phase(pick(0, 0, 0, 30));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(times(list), (std::vector<double>{20, 30}));
    EXPECT_TRUE(list.remove_phase(0, 0, 0));
    // A second remove of the same key reports false.
    EXPECT_FALSE(list.remove_phase(0, 0, 0));
    EXPECT_EQ(list.find_phase(0, 0, 0), nullptr);
    EXPECT_NE(list.find_phase(1, 0, 0), nullptr);
}

TEST(KROPhases, NewPicksDrawAnAridAndDropTheirCommid) {
    KROPhases list;
    int next = 100;
    // The source is called for the fresh pick; the pick that already has arid 7 keeps it and draws
    // nothing.
    list.set_arid_source([&] { return next++; });
    SEISMIC_PHASE fresh = pick(0, 0, 0, 1);
    fresh.commid = 5;
    SEISMIC_PHASE known = pick(0, 1, 0, 2);
    known.arid = 7;
    EXPECT_EQ(list.insert_phase(fresh).arid, 100);
    // The fresh pick's commid of 5 is reset to -1 when it draws its arid.
    EXPECT_EQ(list.find_phase(0, 0, 0)->commid, -1);
    EXPECT_EQ(list.insert_phase(known).arid, 7);
}

TEST(KROPhases, EarliestIncludedTimeIgnoresExcludedPicks) {
    KROPhases list;
    list.insert_phase(pick(0, 0, 0, 50));
    list.insert_phase(pick(0, 1, 1, 40));
    list.insert_phase(pick(0, 2, 1, 10, 0));
    list.insert_phase(pick(1, 0, 0, 5, 0));
    // For station 0 the excluded pick at 10 is ignored, giving 40; limited to channel 0, only the
    // pick at 50 counts.
    EXPECT_EQ(list.earliest_included_time(0), 40);
    EXPECT_EQ(list.earliest_included_time(0, 0), 50);
    // With no included pick, the result is numeric_limits<double>::max().
    EXPECT_EQ(list.earliest_included_time(0, 2), std::numeric_limits<double>::max());
    EXPECT_EQ(list.earliest_included_time(1), std::numeric_limits<double>::max());
}

TEST(KROPhases, MovedPickTakesItsTimePlaceAndKeepsItsFields) {
    KROPhases list;
    list.insert_phase(pick(0, 0, 0, 10));
    list.insert_phase(pick(1, 0, 0, 20));
    list.insert_phase(pick(2, 0, 0, 30));
    SEISMIC_PHASE* moved = list.find_phase(0, 0, 0);
    moved->arid = 77;
    moved->commid = 5;
    moved->remark = "kept";
    // Moving to 30 puts the pick after the pick already at 30, the same tie rule insert_phase
    // uses.
    ASSERT_NE(list.move_phase({0, 0, 0}, 30.0), nullptr);
    EXPECT_EQ(times(list), (std::vector<double>{20, 30, 30}));
    const SEISMIC_PHASE* last = list.phase_at(2);
    EXPECT_EQ(last->station_index, 0);  // after the pick of equal time
    EXPECT_EQ(last->arid, 77);
    EXPECT_EQ(last->commid, 5);
    EXPECT_EQ(last->remark, "kept");
    EXPECT_EQ(last->year, 1970);  // the calendar copy follows the new time
    // Moving to 1 puts the same pick first.
    list.move_phase({0, 0, 0}, 1.0);
    EXPECT_EQ(list.phase_at(0)->station_index, 0);
    // An unknown key gives null, and the count stays at 3.
    EXPECT_EQ(list.move_phase({9, 0, 0}, 1.0), nullptr);
    EXPECT_EQ(list.count(), 3);
}

}  // namespace
}  // namespace kro
