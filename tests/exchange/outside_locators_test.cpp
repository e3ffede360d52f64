#include "exchange/outside_locators.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kro {
namespace {

struct Network {
    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    Network() {
        CScreenFields& fur = stations.add_station(0);
        fur.name = "FUR";
        fur.slots[0] = {"HHZ", "", 100.0, 0, 48.1629f, 11.2752f, 0.565f};
        CScreenFields& other = stations.add_station(0);
        other.name = "ABCDE";
        other.slots[0].name = "SZ";
        other.slots[1].name = "SN";
    }
    SEISMIC_PHASE& add(int station, int channel, int phase_index, EpochTime t) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = phase_index;
        p.included = 1;
        p.set_time(t);
        return event.picks.insert_phase(p);
    }
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(Hypo71, StationCodesComeInTriplesKeyedInUpperCase) {
    const Hypo71StationCodes codes = parse_hypo71_station_codes("fur hhz F1\nBFO  BHZ\tB2  incomplete pair");
    EXPECT_EQ(codes, (Hypo71StationCodes{{"FUR HHZ", "F1"}, {"BFO BHZ", "B2"}}));
    EXPECT_TRUE(load_hypo71_station_codes("/nonexistent/stations.71").empty());
}

// A P card with its S pick a minute later: S seconds counted from the P
// minute (63.50), amplitudes x 100, the coda, the code from the map; an
// S pick without a P pick on its channel gives no card; Pg and Pn on one
// channel give one card, of the earlier.
TEST(Hypo71, CardsHaveTheFixedColumns) {
    Network n;
    const EpochTime noon = calendar_to_time(2021, 6, 12, 12, 0, 0.0);
    SEISMIC_PHASE& p = n.add(0, 0, n.names.phase_index("Pg"), noon + 58.25);
    n.add(0, 0, n.names.phase_index("Pn"), noon + 59.0);
    p.onset = kOnsetImpulsive;
    p.first_motion = 5;  // 'c' has no HYPO71 letter
    p.weight_class = 1;
    p.amplitude = 1.5f;
    p.period = 0.8f;
    p.amplitude_measured = 1;
    p.coda = 123.456;
    SEISMIC_PHASE& s = n.add(0, 0, n.names.phase_index("Sg"), noon + 63.5);
    s.first_motion = 1;
    s.weight_class = 2;
    s.amplitude = 2.25f;
    s.amplitude_measured = 1;
    n.add(1, 1, n.names.phase_index("S"), noon + 70.0);                  // S alone on ABCDE SN
    n.add(1, 0, n.names.phase_index("P"), noon + 61.0).first_motion = 0;  // ABCDE has no code: its name, cut to 4
    const std::string text = hypo71_phase_text(n.event, n.stations, n.names, {{"FUR HHZ", "FURX"}});
    EXPECT_EQ(text,
              "FURXIP?1 210612120058.25 0.80  63.50ESD2   150.225.176" + std::string(15, ' ') + "123.4" +
                  std::string(5, ' ') + "\r\n" +
              "ABCDEPU4 210612120101.00" + std::string(27, ' ') + "176" + std::string(25, ' ') + "\r\n");
}

TEST(Hypo71, AnSArrivalBeyondTheSecondsFieldIsLeftOff) {
    Network n;
    const EpochTime noon = calendar_to_time(2021, 6, 12, 12, 0, 0.0);
    n.add(0, 0, n.names.phase_index("P"), noon + 10.0);
    n.add(0, 0, n.names.phase_index("S"), noon + 130.0);  // 130 s after the P minute: no room in "%02ld.%02d"
    const std::string text = hypo71_phase_text(n.event, n.stations, n.names, {});
    ASSERT_EQ(text.size(), 81u);
    EXPECT_EQ(text.substr(31, 9), std::string(9, ' '));
}

TEST(Lse, ArrivalAndOriginLinesCarryTheCssColumns) {
    Network n;
    const EpochTime t = calendar_to_time(2021, 6, 12, 12, 0, 58.25);
    SEISMIC_PHASE& p = n.add(0, 0, n.names.phase_index("P"), t);
    p.onset = kOnsetImpulsive;
    p.first_motion = 5;
    p.deltim = 0.05;
    p.azimuth_valid = 1;
    p.azimuth = 30.0f;
    p.emergence_angle = 20.0f;
    p.amplitude = 2.0f;
    p.period = 0.5f;
    p.amplitude_measured = 1;
    n.add(1, 0, n.names.phase_index("S"), t + 5.0).included = 0;
    const LseFiles files = lse_files(n.event, n.stations, n.names, calendar_to_time(2026, 12, 12, 9, 8, 7.0));

    std::istringstream lines(files.arrivals);
    std::string first;
    std::getline(lines, first);
    const std::vector<std::string> a = words(first);
    ASSERT_EQ(a.size(), 30u) << first;  // 29 columns, the lddate in two words
    EXPECT_EQ(a[0], "FUR");
    EXPECT_EQ(a[1], "1623499258.25000");
    EXPECT_EQ(a[2], "1");
    EXPECT_EQ(a[3], "2021163");
    EXPECT_EQ(a[6], "hhz");
    EXPECT_EQ(a[7], "P");
    EXPECT_EQ(a[10], "210.00");                       // azimuth + 180
    EXPECT_EQ(a[14], "20.00");                        // emergence angle
    EXPECT_EQ(a[16], "2000.0");                       // nanometres
    EXPECT_EQ(a[18], "3.60");                         // log10(2000 / 0.5)
    EXPECT_EQ(a[20], "c.");
    EXPECT_EQ(a[22], "i");
    EXPECT_EQ(a[23], "KRO");
    EXPECT_EQ(a[25] + " " + a[26], "09:08:07 12.12.26");
    EXPECT_EQ(a[27], "48.16");

    const std::vector<std::string> o = words(files.origin);
    ASSERT_GE(o.size(), 24u) << files.origin;
    EXPECT_EQ(o[0], "-999.0000");  // no hypocentre
    EXPECT_EQ(o[3], "-999999999.99900");
    EXPECT_EQ(o[6], "-1");  // jdate
    EXPECT_EQ(o[7], "2");   // picks
    EXPECT_EQ(o[8], "1");   // included
    EXPECT_EQ(o[21], "-");  // algorithm
    EXPECT_EQ(o[22], "KRO");
    EXPECT_EQ(lse_arrival_file_name(42), "00000042.sds");
    EXPECT_EQ(lse_origin_file_name(42), "00000042.sdn");
}

}  // namespace
}  // namespace kro
