// The QuakeML export: values read back from the written document, what is
// left out, identifiers and escaping, refusals, the file write, and the
// schema (xmllint) on typical and awkward events.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "core/atomic_file.hpp"
#include "exchange/quakeml.hpp"
#include "exchange/xml_text.hpp"
#include "location/event_recompute.hpp"
#include "location/geometry.hpp"
#include "location/station_file.hpp"
#include "location/travel_time_tables.hpp"
#include "phases/arr_file.hpp"

namespace kro {
namespace {

// Both roots come from build-time macros: the demo station file, tables and phase list, and the
// QuakeML schema folder.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";
const std::string kSchemaDir = std::string(KRO_SHARED_DATA_DIR) + "/quakeml";
constexpr double kDemoOrigin = 1623467862.0;

// The written document as a tree, read with Qt's stream reader.
struct Node {
    QString name;
    std::map<QString, QString> attributes;
    QString text;
    // Children keep document order. parse clears the text of any element that has children, so
    // only leaf elements keep text.
    std::vector<Node> children;

    // Returns the first child of that name, or nullptr if there is none; all returns every such
    // child in order.
    const Node* child(const QString& n) const {
        for (const Node& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
    std::vector<const Node*> all(const QString& n) const {
        std::vector<const Node*> out;
        for (const Node& c : children)
            if (c.name == n) out.push_back(&c);
        return out;
    }
    // The text at a slash-separated path of child names; empty when absent.
    QString at(const QString& path) const {
        const Node* n = this;
        for (const QString& part : path.split('/')) {
            n = n->child(part);
            if (!n) return {};
        }
        return n->text;
    }
    // An absent or non-numeric text gives NaN, which compares unequal to every expected value and
    // so fails the EXPECT_EQ that reads it.
    double number(const QString& path) const {
        bool ok = false;
        const double v = at(path).toDouble(&ok);
        return ok ? v : std::numeric_limits<double>::quiet_NaN();
    }
    // True as soon as the whole path exists, even when the last element has no text.
    bool has(const QString& path) const {
        const Node* n = this;
        for (const QString& part : path.split('/')) {
            n = n->child(part);
            if (!n) return false;
        }
        return true;
    }
};

// The root is an unnamed node whose single child is the document element, so event_of starts at
// child("quakeml").
Node parse(const std::string& text) {
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    Node root;
    std::vector<Node*> stack{&root};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node n;
            n.name = reader.name().toString();
            for (const auto& a : reader.attributes()) n.attributes[a.qualifiedName().toString()] = a.value().toString();
            stack.back()->children.push_back(std::move(n));
            // Pointers on the stack stay valid because a parent's children vector only grows after
            // the open child is popped; while a child is open, new elements go into the child's
            // own vector.
            stack.push_back(&stack.back()->children.back());
        } else if (reader.isEndElement()) {
            // An element with children only carries the whitespace between them, so its gathered
            // text is dropped.
            if (!stack.back()->children.empty()) stack.back()->text.clear();  // the indentation
            stack.pop_back();
        } else if (reader.isCharacters()) {
            // Text is appended because the reader can deliver one element's text in more than one
            // piece.
            stack.back()->text += reader.text();
        }
    }
    // A parse error fails the test and prints the document, but the partial tree is still
    // returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << text;
    return root;
}

// When quakeml/eventParameters/event is missing, a failure is recorded and a static empty node is
// returned, so later lookups find nothing instead of dereferencing null.
const Node& event_of(const Node& root) {
    static const Node none;
    const Node* q = root.child("quakeml");
    const Node* p = q ? q->child("eventParameters") : nullptr;
    const Node* e = p ? p->child("event") : nullptr;
    EXPECT_NE(e, nullptr);
    return e ? *e : none;
}

// Every publicID, and every reference (an element whose name ends in "ID")
// that does not resolve to one.
void collect_ids(const Node& n, std::set<QString>& ids, std::vector<QString>& references) {
    // waveformID is skipped because it ends in "ID" but carries its data in attributes, leaving
    // its text empty.
    if (auto it = n.attributes.find("publicID"); it != n.attributes.end()) ids.insert(it->second);
    if (n.name.endsWith("ID") && n.name != "waveformID") references.push_back(n.text);
    for (const Node& c : n.children) collect_ids(c, ids, references);
}

// The demo network, tables and phase list, located at the demo hypocentre
// with distances and residuals recomputed, two amplitudes with station
// magnitudes, and event magnitudes from them.
struct DemoEvent {
    StationTable stations;
    TravelTimeTables tables;
    CurrentEvent event;

    DemoEvent() {
        // Uses EXPECT rather than ASSERT, so a missing demo file is reported while the constructor
        // still runs to the end.
        EXPECT_TRUE(read_station_file(kDemo + "/event/stations.txt", stations));
        tables.load(kDemo + "/tables");
        std::string text;
        EXPECT_TRUE(read_whole_file(kDemo + "/event/demo.arr", text));
        ArrReadReport read;
        read_arr_text(text, stations, tables.names, event.picks, read);
        EXPECT_GT(event.picks.count(), 4);
        // The publicID checked below is "smi:local/20210612031742", so the three padding spaces do
        // not reach the identifier.
        event.event_id = "20210612031742   ";  // padded as the current identifier is
        event.comment = "Demo event";
        // Read back below as latitude 47.5, longitude 11.0, a depth of 10 km written as 10000 m,
        // and an origin at 03:17:42.25.
        event.hypocentre = {47.5f, 11.0f, 10.0f, kDemoOrigin + 0.25, true};
        // Sizes the per-station storage to the table before the distances and residuals are
        // recomputed into the event.
        event.size_station_values(stations.count());
        recompute_distances(event, stations);
        recompute_residuals(event, tables);
        // Including every pick makes usedPhaseCount equal the pick count, as the next test
        // expects.
        for (SEISMIC_PHASE& p : event.picks) p.included = 1;
        // The first pick (ZUGS) and the third (FUR), of two stations.
        for (const int k : {0, 1}) {
            // Picks 0 and 2 get amplitudes 12.5 and 13.5 and mb 4.1 and 4.4. Only the first gets
            // an Ms (3.9), with -1 meaning none, which gives three station magnitudes.
            SEISMIC_PHASE& p = *event.picks.phase_at(2 * k);
            p.amplitude_measured = 1;
            p.amplitude = 12.5f + static_cast<float>(k);
            p.period = 0.8f;
            p.amplitude_time = p.time + 0.4;
            p.amplitude_filter = "BP 1-5 Hz";
            p.mb = 4.1f + 0.3f * static_cast<float>(k);
            p.ms = k == 0 ? 3.9f : -1.0f;
        }
        // Event magnitudes are zeroed, then rebuilt from the pick values just set.
        event.mb = event.ms = 0.0f;
        recompute_event_magnitudes(event);
    }

    // Writes with default options, so the network code and authority are the defaults ("XX" and
    // "local" in the checks). A refusal fails the test, and the text may then be empty.
    std::string write(const OriginErrors& errors = {}, QuakeMlReport* report = nullptr) const {
        std::string text;
        const Status s = quakeml_text(event, stations, tables.names, errors, QuakeMlOptions{}, text, report);
        EXPECT_TRUE(s) << s.message();
        return text;
    }
};

TEST(quakeml_writer, demo_event_reads_back_with_its_values) {
    DemoEvent demo;
    OriginErrors errors;
    // The ellipse is given in km and read back in metres: 4.5 becomes 4500 and 2.25 becomes 2250,
    // with direction 35 unchanged.
    errors.ellipse = {4.5, 2.25, 35.0};
    errors.rms = 0.125;
    QuakeMlReport report;
    const Node root = parse(demo.write(errors, &report));
    const Node& event = event_of(root);
    EXPECT_EQ(event.attributes.at("publicID"), "smi:local/20210612031742");

    const Node* origin = event.child("origin");
    ASSERT_NE(origin, nullptr);
    // The origin time keeps its fractional 0.25 s and drops trailing zeros.
    EXPECT_EQ(origin->at("time/value"), "2021-06-12T03:17:42.25Z");
    EXPECT_EQ(origin->number("latitude/value"), 47.5);
    EXPECT_EQ(origin->number("longitude/value"), 11.0);
    EXPECT_EQ(origin->at("depth/value"), "10000");
    EXPECT_FALSE(origin->has("depthType"));
    EXPECT_EQ(origin->number("quality/standardError"), 0.125);
    EXPECT_EQ(origin->number("quality/usedPhaseCount"), demo.event.picks.count());
    std::set<int> stations;
    for (const SEISMIC_PHASE& p : demo.event.picks) stations.insert(p.station_index);
    EXPECT_EQ(origin->number("quality/usedStationCount"), static_cast<double>(stations.size()));
    const double gap = origin->number("quality/azimuthalGap");
    EXPECT_GT(gap, 0.0);
    EXPECT_LT(gap, 360.0);
    EXPECT_EQ(origin->number("originUncertainty/maxHorizontalUncertainty"), 4500.0);
    EXPECT_EQ(origin->number("originUncertainty/minHorizontalUncertainty"), 2250.0);
    EXPECT_EQ(origin->number("originUncertainty/azimuthMaxHorizontalUncertainty"), 35.0);
    EXPECT_EQ(origin->at("originUncertainty/preferredDescription"), "uncertainty ellipse");

    // Picks and arrivals in list order, each with the pick's own values.
    const auto picks = event.all("pick");
    const auto arrivals = origin->all("arrival");
    ASSERT_EQ(static_cast<int>(picks.size()), demo.event.picks.count());
    ASSERT_EQ(arrivals.size(), picks.size());
    EXPECT_EQ(report.picks, demo.event.picks.count());
    std::size_t i = 0;
    for (const SEISMIC_PHASE& p : demo.event.picks) {
        const Node& pick = *picks[i];
        const Node& arrival = *arrivals[i];
        ++i;
        const CScreenFields& st = demo.stations.at(p.station_index);
        const ChannelSlot& slot = st.slots[static_cast<std::size_t>(p.channel_index)];
        SCOPED_TRACE(st.name + " " + slot.name);
        const Node* stream = pick.child("waveformID");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->attributes.at("stationCode").toStdString(), st.name);
        EXPECT_EQ(stream->attributes.at("channelCode").toStdString(), slot.name);
        EXPECT_EQ(stream->attributes.at("networkCode"), "XX");
        EXPECT_EQ(pick.at("phaseHint").toStdString(), demo.tables.names.phase_name(p.phase_index));
        EXPECT_EQ(pick.at("time/value").toStdString(), quakeml_time(p.time));
        EXPECT_EQ(pick.at("onset"), p.onset == kOnsetImpulsive ? "impulsive" : "emergent");
        // Every pick of the demo list has '?' as polarity, which is written as undecidable.
        EXPECT_EQ(pick.at("polarity"), "undecidable");  // '?' in the phase list
        EXPECT_EQ(arrival.at("pickID"), pick.attributes.at("publicID"));
        EXPECT_EQ(arrival.at("phase").toStdString(), demo.tables.names.phase_name(p.phase_index));
        ASSERT_EQ(p.residual_valid, 1);
        EXPECT_EQ(static_cast<float>(arrival.number("timeResidual")), p.residual);
        EXPECT_EQ(static_cast<float>(arrival.number("distance")), p.distance);
        DistanceAzimuth da;
        ASSERT_TRUE(distance_azimuth(47.5, 11.0, slot.lat, slot.lon, da));
        EXPECT_DOUBLE_EQ(arrival.number("azimuth"), da.azimuth);
        // The weight is 1/(weight_class + 1): class 0 gives 1.0 and class 1 gives 0.5.
        EXPECT_DOUBLE_EQ(arrival.number("timeWeight"), 1.0 / (p.weight_class + 1));
    }

    // Amplitudes in metres with their period; station and event magnitudes.
    const auto amplitudes = event.all("amplitude");
    ASSERT_EQ(amplitudes.size(), 2u);
    // The stored amplitude times 1e-6 gives metres: 12.5 is written as 12.5e-6.
    EXPECT_DOUBLE_EQ(amplitudes[0]->number("genericAmplitude/value"), 12.5e-6);
    EXPECT_DOUBLE_EQ(amplitudes[1]->number("genericAmplitude/value"), 13.5e-6);
    EXPECT_EQ(amplitudes[0]->at("unit"), "m");
    EXPECT_EQ(static_cast<float>(amplitudes[0]->number("period/value")), 0.8f);
    EXPECT_EQ(amplitudes[0]->at("pickID"), picks[0]->attributes.at("publicID"));
    // The second amplitude belongs to pick index 2, the third pick, set in the constructor.
    EXPECT_EQ(amplitudes[1]->at("pickID"), picks[2]->attributes.at("publicID"));
    const auto station_magnitudes = event.all("stationMagnitude");
    ASSERT_EQ(station_magnitudes.size(), 3u);  // mb and Ms of the first pick, mb of the second
    EXPECT_EQ(station_magnitudes[0]->at("type"), "mb");
    EXPECT_EQ(static_cast<float>(station_magnitudes[0]->number("mag/value")), 4.1f);
    EXPECT_EQ(station_magnitudes[0]->at("amplitudeID"), amplitudes[0]->attributes.at("publicID"));
    EXPECT_EQ(station_magnitudes[1]->at("type"), "Ms");

    const auto magnitudes = event.all("magnitude");
    ASSERT_EQ(magnitudes.size(), 2u);
    const Node& mb = *magnitudes[0];
    EXPECT_EQ(mb.at("type"), "mb");
    EXPECT_EQ(static_cast<float>(mb.number("mag/value")), demo.event.mb);
    // The written uncertainty is the square root of mb_uncertainty, so the stored value is a
    // squared spread.
    EXPECT_DOUBLE_EQ(mb.number("mag/uncertainty"), std::sqrt(static_cast<double>(demo.event.mb_uncertainty)));
    // mb comes from two station magnitudes and Ms from one, matching the three written above.
    EXPECT_EQ(mb.number("stationCount"), 2.0);
    EXPECT_EQ(mb.all("stationMagnitudeContribution").size(), 2u);
    EXPECT_EQ(magnitudes[1]->at("type"), "Ms");
    EXPECT_EQ(magnitudes[1]->number("stationCount"), 1.0);
    EXPECT_EQ(event.at("preferredMagnitudeID"), mb.attributes.at("publicID"));
    EXPECT_EQ(event.at("preferredOriginID"), origin->attributes.at("publicID"));
    EXPECT_EQ(event.at("comment/text"), "Demo event");

    std::set<QString> ids;
    std::vector<QString> references;
    collect_ids(root, ids, references);
    // Every reference found by collect_ids must equal some publicID in the same document.
    for (const QString& r : references) EXPECT_TRUE(ids.count(r)) << r.toStdString() << " names nothing";
}

// Each case changes the demo event and names what must then be absent
// (or present) in the document.
TEST(quakeml_writer, leaves_out_what_the_event_does_not_have) {
    struct Case {
        const char* name;
        void (*change)(CurrentEvent&);
        std::vector<QString> absent;
        std::vector<QString> present;
    };
    // Without event magnitudes the station magnitudes stay. An undefined hypocentre drops the
    // origin and the station magnitudes but keeps picks, amplitudes and magnitudes. A zero or
    // infinite origin time drops only the origin, and a NaN mb with no Ms drops the magnitudes.
    const Case cases[] = {
        {"no magnitudes", [](CurrentEvent& e) { e.mb = e.ms = kNoEventMagnitude; },
         {"magnitude", "preferredMagnitudeID"}, {"origin", "stationMagnitude"}},
        {"undefined hypocentre", [](CurrentEvent& e) { e.hypocentre.defined = false; },
         {"origin", "preferredOriginID", "stationMagnitude"}, {"pick", "amplitude", "magnitude"}},
        {"no origin time", [](CurrentEvent& e) { e.hypocentre.origin_time = 0.0; }, {"origin"}, {"pick"}},
        {"origin time beyond the calendar",
         [](CurrentEvent& e) { e.hypocentre.origin_time = std::numeric_limits<double>::infinity(); }, {"origin"}, {"pick"}},
        {"non-finite event magnitude",
         [](CurrentEvent& e) {
             e.mb = std::numeric_limits<float>::quiet_NaN();
             e.ms = kNoEventMagnitude;
         },
         {"magnitude", "preferredMagnitudeID"}, {"stationMagnitude"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoEvent demo;
        c.change(demo.event);
        QuakeMlReport report;
        const Node root = parse(demo.write({}, &report));
        const Node& event = event_of(root);
        for (const QString& n : c.absent) EXPECT_FALSE(event.has(n)) << n.toStdString();
        for (const QString& n : c.present) EXPECT_TRUE(event.has(n)) << n.toStdString();
        // The report says an origin was written exactly when one is present, and carries notes
        // exactly when it was left out.
        EXPECT_EQ(report.origin, event.has("origin"));
        EXPECT_EQ(report.notes.empty(), event.has("origin"));
    }
}

TEST(quakeml_writer, never_writes_non_finite_numbers) {
    DemoEvent demo;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    SEISMIC_PHASE& first = *demo.event.picks.phase_at(0);
    first.residual = nan;
    first.amplitude = inf;
    first.period = nan;
    first.deltim = std::numeric_limits<double>::infinity();
    first.distance = inf;
    first.mb = nan;
    first.azimuth_valid = 1;
    first.azimuth = nan;
    demo.event.mb_uncertainty = nan;
    OriginErrors errors;
    errors.rms = std::numeric_limits<double>::quiet_NaN();
    errors.ellipse = {inf, 1.0, 10.0};
    errors.depth_error_km = -std::numeric_limits<double>::infinity();
    const std::string text = demo.write(errors);
    // Searches the raw text before parsing, since the tree would hide where a non-finite spelling
    // appeared.
    for (const char* bad : {"nan", "NaN", "inf", "INF"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
    const Node root = parse(text);
    const Node& event = event_of(root);
    const Node& pick = *event.all("pick")[0];
    EXPECT_FALSE(pick.has("backazimuth"));
    EXPECT_FALSE(pick.has("time/uncertainty"));
    // The first pick's infinite amplitude drops its amplitude element, leaving only the third
    // pick's.
    EXPECT_EQ(event.all("amplitude").size(), 1u);
    const Node& origin = *event.child("origin");
    // The infinite major axis drops originUncertainty entirely rather than writing part of it.
    EXPECT_FALSE(origin.has("originUncertainty"));
    EXPECT_FALSE(origin.all("arrival")[0]->has("timeResidual"));
    EXPECT_FALSE(event.child("magnitude")->has("mag/uncertainty"));
}

// Names with markup characters, controls and bytes that are no UTF-8 come
// back as they were (or with U+FFFD for what XML cannot hold), and the
// identifiers keep to the characters the schema allows.
TEST(quakeml_writer, escapes_names_comments_and_identifiers) {
    DemoEvent demo;
    CScreenFields& station = demo.stations.at(demo.event.picks.phase_at(0)->station_index);
    station.name = "A<&'\"B";
    demo.event.event_id = "ev 1/<x>&'\"";
    // The control byte \x01 and the byte \xff each come back as one U+FFFD, as the expectation
    // below shows.
    demo.event.comment = "felt <strongly> & \"widely\"\x01\xff end";
    demo.event.picks.phase_at(0)->remark = "tab\there\r\nnext";
    const std::string text = demo.write();
    const Node root = parse(text);
    const Node& event = event_of(root);
    EXPECT_EQ(event.all("pick")[0]->child("waveformID")->attributes.at("stationCode").toStdString(), "A<&'\"B");
    EXPECT_EQ(event.at("comment/text"), QString::fromUtf8("felt <strongly> & \"widely\"\uFFFD\uFFFD end"));
    EXPECT_EQ(event.all("pick")[0]->at("comment/text"), "tab\there\r\nnext");
    // Each byte outside the kept set becomes '~' plus two hex digits, space as ~20 and '/' as ~2F.
    // The quote ' is escaped too, although the pattern below would allow it.
    EXPECT_EQ(event.attributes.at("publicID"), "smi:local/ev~201~2F~3Cx~3E~26~27~22");
    // The pattern is an authority of at least three characters, a slash, then a resource part from
    // a limited character set.
    const QRegularExpression identifier(
        R"(^(smi|quakeml):[\w\d][\w\d\-\.\*\(\)_~']{2,}/[\w\d\-\.\*\(\)_~'][\w\d\-\.\*\(\)\+\?_~'=,;#/&]*$)",
        QRegularExpression::UseUnicodePropertiesOption);
    std::set<QString> ids;
    std::vector<QString> references;
    collect_ids(root, ids, references);
    for (const QString& id : ids) EXPECT_TRUE(identifier.match(id).hasMatch()) << id.toStdString();
}

TEST(quakeml_writer, refuses_what_it_cannot_write_faithfully) {
    struct Case {
        const char* name;
        void (*change)(DemoEvent&, QuakeMlOptions&);
        const char* message;
    };
    const Case cases[] = {
        {"no event identifier", [](DemoEvent& d, QuakeMlOptions&) { d.event.event_id = "   "; }, "No event is chosen"},
        {"short authority", [](DemoEvent&, QuakeMlOptions& o) { o.authority = "ab"; }, "naming authority"},
        {"authority with a slash", [](DemoEvent&, QuakeMlOptions& o) { o.authority = "my/agency"; }, "naming authority"},
        {"long network code", [](DemoEvent&, QuakeMlOptions& o) { o.network = "NETWORK99"; }, "network code"},
        {"empty network code", [](DemoEvent&, QuakeMlOptions& o) { o.network.clear(); }, "network code"},
        {"station code of nine characters",
         [](DemoEvent& d, QuakeMlOptions&) { d.stations.at(d.event.picks.phase_at(0)->station_index).name = "STATION99"; },
         "longer than the 8 characters"},
        {"pick of a station not in the table",
         [](DemoEvent& d, QuakeMlOptions&) { d.event.picks.phase_at(1)->station_index = d.stations.count(); },
         "Pick 2 names no station"},
        {"pick time that is no time",
         [](DemoEvent& d, QuakeMlOptions&) { d.event.picks.phase_at(0)->time = std::numeric_limits<double>::quiet_NaN(); },
         "has no valid time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoEvent demo;
        QuakeMlOptions options;
        c.change(demo, options);
        std::string text = "kept";
        const Status s = quakeml_text(demo.event, demo.stations, demo.tables.names, {}, options, text);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
        // A refusal leaves the output string as it was.
        EXPECT_EQ(text, "kept");
    }
}

// Fixed depth 10.123 km is written as 10123 m with depthType "operator assigned" and no depth
// uncertainty. With no ellipse, the 3.5 km horizontal error becomes 3500 m and the preferred
// description.
TEST(quakeml_writer, fixed_depth_and_stored_errors) {
    DemoEvent demo;
    demo.event.depth_fixed = true;
    demo.event.hypocentre.depth = 10.123f;
    OriginErrors errors;
    errors.horizontal_error_km = 3.5;
    errors.depth_error_km = 2.0;
    const Node fixed = parse(demo.write(errors));
    const Node& origin = *event_of(fixed).child("origin");
    EXPECT_EQ(origin.at("depth/value"), "10123");
    EXPECT_EQ(origin.at("depthType"), "operator assigned");
    EXPECT_FALSE(origin.has("depth/uncertainty")) << "a fixed depth has no uncertainty";
    EXPECT_EQ(origin.number("originUncertainty/horizontalUncertainty"), 3500.0);
    EXPECT_EQ(origin.at("originUncertainty/preferredDescription"), "horizontal uncertainty");

    demo.event.depth_fixed = false;
    const Node free_root = parse(demo.write(errors));
    const Node& free = *event_of(free_root).child("origin");
    // Once the depth is free, the 2.0 km depth error is written as 2000 m.
    EXPECT_EQ(free.number("depth/uncertainty"), 2000.0);
    EXPECT_FALSE(free.has("depthType"));
}

// The quality of the last confirmed location belongs to its hypocentre:
// once the hypocentre is moved, typed or loaded anew it is not exported.
TEST(quakeml_writer, location_quality_only_for_its_own_hypocentre) {
    DemoEvent demo;
    TravelTimeTables& tables = demo.tables;
    LocationSolution solution;
    solution.latitude = 47.5;
    solution.longitude = 11.0;
    solution.depth = 10.0;
    solution.origin_time = kDemoOrigin;
    solution.rms = 0.2;
    solution.ellipse = {3.0, 1.5, 120.0};
    EventNotifier notifier;
    // accept_solution stores the rms and ellipse with the hypocentre it accepted. origin_errors_of
    // returns them only while the event still has that hypocentre, and -1 for each otherwise.
    accept_solution(demo.event, solution, demo.stations, tables, notifier);
    const struct {
        const char* name;
        void (*change)(CurrentEvent&);
        bool kept;
    } cases[] = {
        {"as located", [](CurrentEvent&) {}, true},
        {"moved", [](CurrentEvent& e) { e.hypocentre.latitude += 0.1f; }, false},
        {"new origin time", [](CurrentEvent& e) { e.hypocentre.origin_time += 1.0; }, false},
        {"undefined", [](CurrentEvent& e) { e.hypocentre.defined = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy so changes do not carry over into the next case.
        CurrentEvent event = demo.event;
        c.change(event);
        const OriginErrors errors = origin_errors_of(event);
        EXPECT_EQ(errors.rms, c.kept ? 0.2 : -1.0);
        EXPECT_EQ(errors.ellipse.major_km, c.kept ? 3.0 : -1.0);
        EXPECT_EQ(errors.ellipse.minor_km, c.kept ? 1.5 : -1.0);
        EXPECT_EQ(errors.ellipse.direction_deg, c.kept ? 120.0 : -1.0);
    }
}

// The German locale uses a decimal comma, yet the text must still hold "47.5". The locale is
// restored to "C" before parsing so later tests are unaffected.
TEST(quakeml_writer, numbers_do_not_follow_the_locale) {
    if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no de_DE.utf8 locale installed";
    DemoEvent demo;
    const std::string text = demo.write();
    std::setlocale(LC_ALL, "C");
    const Node root = parse(text);
    const Node& origin = *event_of(root).child("origin");
    EXPECT_EQ(origin.at("latitude/value"), "47.5");
    EXPECT_EQ(origin.at("time/value"), "2021-06-12T03:17:42.25Z");
}

// Fractional seconds have up to six digits with trailing zeros dropped, and 17.9999999 rounds to
// 18.000000, carrying into the minute. Negative times fall before 1970, kEarliestTime reaches year
// 1, and kEndOfTime and NaN give an empty text.
TEST(quakeml_writer, time_text) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "1970-01-01T00:00:00Z"},
        {kDemoOrigin + 0.5, "2021-06-12T03:17:42.5Z"},
        {kDemoOrigin + 0.123456, "2021-06-12T03:17:42.123456Z"},
        {kDemoOrigin + 17.9999999, "2021-06-12T03:18:00Z"},  // the rounding carries into the minute
        {-0.25, "1969-12-31T23:59:59.75Z"},
        {kEarliestTime, "0001-01-01T00:00:00Z"},
        {kEndOfTime, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& [t, expected] : cases) EXPECT_EQ(quakeml_time(t), expected) << t;
}

// Letters, digits, '.', '-' and '_' are kept; any other byte becomes '~' and two upper-case hex
// digits. '~' itself is written as ~7E, and a two-byte UTF-8 character gives one escape per byte.
TEST(quakeml_writer, identifier_part) {
    const std::pair<const char*, const char*> cases[] = {
        {"20210612031742", "20210612031742"},
        {"a.b-c_D", "a.b-c_D"},
        {"a b", "a~20b"},
        {"~", "~7E"},
        {"x/y?z", "x~2Fy~3Fz"},
        {"\xd0\x96", "~D0~96"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(quakeml_identifier_part(text), expected) << text;
}

// In element text, tab and line feed stay and a carriage return becomes &#13;. In attributes, all
// three become character references, since XML attribute normalisation would otherwise turn them
// into spaces. Controls and NUL become U+FFFD, as does each bad byte of cut, Latin-1, overlong or
// surrogate sequences, while a noncharacter gives a single U+FFFD.
TEST(quakeml_xml_text, escapes_markup_and_replaces_what_xml_cannot_hold) {
    struct Case {
        std::string text;
        bool attribute;
        std::string expected;
    };
    const Case cases[] = {
        {"a<b>&c\"d'e", false, "a&lt;b&gt;&amp;c&quot;d&apos;e"},
        {"tab\tline\ncr\r", false, "tab\tline\ncr&#13;"},
        {"tab\tline\ncr\r", true, "tab&#9;line&#10;cr&#13;"},
        {"bell\x07 nul" + std::string(1, '\0'), false, "bell\uFFFD nul\uFFFD"},
        {"\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80", false, "\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"cut \xd0", false, "cut \uFFFD"},
        {"latin1 \xe9t\xe9", false, "latin1 \uFFFDt\uFFFD"},
        {"overlong \xc0\xaf", false, "overlong \uFFFD\uFFFD"},
        {"surrogate \xed\xa0\x80", false, "surrogate \uFFFD\uFFFD\uFFFD"},
        {"noncharacter \xef\xbf\xbf", false, "noncharacter \uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(xml_escaped(c.text, c.attribute), c.expected) << c.text;
}

class quakeml_file : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id and test name so parallel runs do not share files.
        // Anything left from an earlier run is removed first.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quakeml_file_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        // Both calls take an error_code so cleanup never throws, even when locked.xml or the
        // folder does not exist.
        std::filesystem::permissions(folder_ / "locked.xml", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

// A second write replaces the first file's content, and a path in a missing folder fails.
TEST_F(quakeml_file, writes_a_new_file_and_replaces_a_readable_one) {
    ASSERT_TRUE(write_quakeml_file(path("new.xml"), "<a/>"));
    ASSERT_TRUE(write_quakeml_file(path("new.xml"), "<b/>"));
    std::string content;
    ASSERT_TRUE(read_whole_file(path("new.xml"), content));
    EXPECT_EQ(content, "<b/>");
    EXPECT_FALSE(write_quakeml_file(path("no-such-folder/x.xml"), "<a/>"));
}

TEST_F(quakeml_file, never_writes_over_what_it_cannot_read) {
    struct Entry {
        const char* name;
        void (*make)(const std::string&);
    };
    const Entry entries[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"dangling link", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string p = path(e.name);
        e.make(p);
        // symlink_status reads the entry itself without following links, so a link is checked to
        // still be a link afterwards.
        const auto before = std::filesystem::symlink_status(p).type();
        const Status s = write_quakeml_file(p, "<a/>");
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find("is not written over"), std::string::npos) << s.message();
        EXPECT_EQ(std::filesystem::symlink_status(p).type(), before);
    }
}

TEST_F(quakeml_file, never_writes_over_a_file_without_read_permission) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads a file without read permission";
    std::ofstream(path("locked.xml")) << "<kept/>";
    // Only the owner's write permission is left, so the file can be written but not read, and the
    // write must be refused.
    std::filesystem::permissions(path("locked.xml"), std::filesystem::perms::owner_write);
    EXPECT_FALSE(write_quakeml_file(path("locked.xml"), "<a/>"));
    std::filesystem::permissions(path("locked.xml"), std::filesystem::perms::owner_all);
    std::string content;
    ASSERT_TRUE(read_whole_file(path("locked.xml"), content));
    EXPECT_EQ(content, "<kept/>");
}

// xmllint on the schema: the demo event with picks and magnitudes, one
// without magnitudes, one with a fixed depth, and one with markup
// characters in a station name, the event identifier and the comments.
TEST_F(quakeml_file, documents_validate_against_the_schema) {
    const std::string schema = kSchemaDir + "/QuakeML-1.2.xsd";
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    if (!std::filesystem::exists(schema)) GTEST_SKIP() << "no QuakeML schema in " << kSchemaDir;
    struct Case {
        const char* name;
        void (*change)(DemoEvent&);
    };
    const Case cases[] = {
        {"demo", [](DemoEvent&) {}},
        {"no_magnitudes",
         [](DemoEvent& d) {
             d.event.mb = d.event.ms = kNoEventMagnitude;
             for (SEISMIC_PHASE& p : d.event.picks) p.mb = p.ms = -1.0f;
         }},
        {"fixed_depth", [](DemoEvent& d) { d.event.depth_fixed = true; }},
        {"undefined_hypocentre", [](DemoEvent& d) { d.event.hypocentre.defined = false; }},
        {"markup",
         [](DemoEvent& d) {
             d.stations.at(d.event.picks.phase_at(0)->station_index).name = "A<&'\"B";
             d.event.event_id = "ev 1/<x>&'\"";
             d.event.comment = "felt <strongly> & \"widely\"\x01\xff";
             d.event.picks.phase_at(0)->remark = "a\tb\r\n<c>";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoEvent demo;
        c.change(demo);
        OriginErrors errors;
        errors.ellipse = {4.5, 2.25, 35.0};
        errors.horizontal_error_km = 3.0;
        errors.depth_error_km = 1.5;
        const std::string file = path(c.name) + std::string(".xml");
        ASSERT_TRUE(write_quakeml_file(file, demo.write(errors)));
        // Paths are quoted for the shell, and xmllint's output goes to a log file that is printed
        // when validation fails.
        const std::string command = "xmllint --noout --schema '" + schema + "' '" + file + "' > '" + file + ".log' 2>&1";
        std::string log;
        // std::system returns 0 only when xmllint exits with success, that is, when the document
        // validates.
        const int status = std::system(command.c_str());
        read_whole_file(file + ".log", log);
        EXPECT_EQ(status, 0) << log;
    }
}

}  // namespace
}  // namespace kro
