/*
 * Checks the text of two side formats built from a hypocentre and its picks: a short list of P
 * arrivals, and a summary list of stations with their arrivals and amplitudes. The Network fixture
 * gives three stations, MOS with three named channel slots and OBN and KEV with one each. It
 * builds picks by phase name, so each test states only times, inclusion and measurements.
 */
#include "exchange/side_formats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kro {
namespace {

// Origin shared by the tests; pick times are offsets from it, so 69.43 s after it is 13:06:09.43.
constexpr EpochTime kOrigin = 1075640700.0;  // 2004-02-01 13:05:00

struct Network {
    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    Network() {
        CScreenFields& mos = stations.add_station(0);
        mos.name = "MOS";
        mos.slots[0].name = "Z";
        mos.slots[1].name = "N-S";
        mos.slots[2].name = "E-W";
        for (const char* name : {"OBN", "KEV"}) {
            CScreenFields& s = stations.add_station(0);
            s.name = name;
            s.slots[0].name = "Z";
        }
    }
    SEISMIC_PHASE& add(int station, int channel, const char* phase, EpochTime t, bool included = true) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.included = included ? 1 : 0;
        p.set_time(t);
        // insert_phase returns a reference to the stored pick, so callers can set mb, ms or
        // amplitudes after insertion.
        return event.picks.insert_phase(p);
    }
    void measure(SEISMIC_PHASE& p, float amplitude, float period) {
        p.amplitude = amplitude;
        p.period = period;
        p.amplitude_measured = 1;
    }
};

TEST(SideFormats, PTypePhasesAreThoseOfIndexZeroTwoAndThree) {
    const PhaseNameTable names;
    for (const char* p : {"P", "PKiKP", "PKPdf"}) EXPECT_TRUE(is_p_type_phase(names.phase_index(p))) << p;
    for (const char* p : {"Pg", "S", "Sg"}) EXPECT_FALSE(is_p_type_phase(names.phase_index(p))) << p;
}

TEST(SideFormats, ShortListCarriesPArrivalsWithTheirMagnitudes) {
    Network n;
    n.event.hypocentre.defined = true;
    n.event.hypocentre.origin_time = kOrigin;
    n.add(0, 0, "P", kOrigin + 69.43).mb = 4.2f;
    n.add(1, 0, "P", kOrigin + 135.99);
    n.add(1, 0, "S", kOrigin + 240.0).ms = 3.1f;  // a later pick of the station lends its Ms
    n.add(2, 0, "P", kOrigin + 150.0, false);      // excluded
    n.add(2, 0, "Pg", kOrigin + 151.0);            // not P-type
    // The header 010204 is the origin date as day, month and year. Arrival times are cut, not
    // rounded, to tenths, so 13:07:15.99 gives 1307159. The origin time appears only on the first
    // station's line. KEV has no line because its P is excluded and its Pg is not P-type.
    EXPECT_EQ(short_phase_list_text(n.event, n.stations),
              "010204\n"
              "0 33.\n"
              "mos 1306094 1305000 Mb 4.2\n"
              "obn 1307159         Ms 3.1\n"
              "@@@@\n");
}

TEST(SideFormats, ReferenceTimeWithoutHypocentre) {
    Network n;
    EXPECT_EQ(side_format_reference_time(n.event), 0.0);
    // With no hypocentre and no picks the reference time is 0, so the header shows the epoch date
    // 010170 and the list holds no station lines.
    EXPECT_EQ(short_phase_list_text(n.event, n.stations), "010170\n0 33.\n@@@@\n");
    n.add(1, 0, "P", kOrigin + 80.0);
    n.add(0, 0, "P", kOrigin + 70.0, false);  // excluded picks do not count
    n.add(2, 0, "Pg", kOrigin + 60.0);        // nor other phases
    EXPECT_EQ(side_format_reference_time(n.event), kOrigin + 80.0);
}

TEST(SideFormats, SummaryListsStationsWithArrivalsAndTheirLargestAmplitudes) {
    Network n;
    n.event.hypocentre.defined = true;
    n.event.hypocentre.origin_time = kOrigin;
    n.event.hypocentre.latitude = 55.75f;
    n.event.hypocentre.longitude = 37.62f;
    SEISMIC_PHASE& p = n.add(0, 0, "P", kOrigin + 69.43);
    p.onset = kOnsetImpulsive;
    n.measure(p, 0.5f, 0.4f);
    // 13:07:59.97 plus the 0.05 s of rounding runs into the next minute.
    n.measure(n.add(0, 1, "S", kOrigin + 179.97), 3.0f, 2.0f);
    n.measure(n.add(0, 2, "S", kOrigin + 181.0), 12.3456f, 1.3f);
    n.add(1, 0, "Pg", kOrigin + 90.0, false);  // OBN's only pick is excluded: no line
    // Here times are rounded to tenths. Each station with an included pick gets a line of its
    // picks with their onset letters, followed by its largest measured amplitude, 12.3456 on E-W,
    // written as 12.34.
    EXPECT_EQ(summary_phase_list_text(n.event, n.stations, n.names),
              "01-02-04\n"
              "F55.75L37.62T13-05-00.0K\n"
              "MOSIP13-06-09.4ES13-08-00.0ES13-08-01.0E-W12.34Z0.500K\n"
              "E-W1.3Z0.4\n"
              "KKK\n");
}

}  // namespace
}  // namespace kro
