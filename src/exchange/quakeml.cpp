/*
 * Turns the current event into QuakeML 1.2 text, and writes that text to a file. Document first
 * sets the identifier base and collects one entry per pick, failing on an unusable pick. It then
 * writes the event with its picks, amplitudes, origin (quality, uncertainty, arrivals), station
 * magnitudes and mb/Ms magnitudes. Every identifier is built from the base plus the pick's list
 * position, so amplitudes, station magnitudes and contributions point back to the right pick. When
 * the hypocentre or origin time is missing, origin_id_ stays empty and everything tied to the
 * origin is left out. origin_errors_of supplies RMS and ellipse only for the hypocentre they were
 * computed for.
 */
#include "exchange/quakeml.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#include "core/atomic_file.hpp"
#include "exchange/xml_text.hpp"
#include "location/geometry.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

constexpr const char* kQuakeMlNamespace = "http://quakeml.org/xmlns/quakeml/1.2";
constexpr const char* kBedNamespace = "http://quakeml.org/xmlns/bed/1.2";
// Lengths are counted in UTF-8 characters, not bytes.
constexpr std::size_t kMaxCodeLength = 8;  // network, station and channel codes

// Shortest text that reads back to the same double; empty when not finite.
std::string number(double v) {
    if (!std::isfinite(v)) return {};
    char buf[32];
    // to_chars without a format gives the shortest text that reads back to the same value; 32
    // bytes hold any double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A single-precision field as the shortest text that reads back to it.
std::string number(float v) {
    if (!std::isfinite(v)) return {};
    char buf[32];
    // The float overload gives the shortest text of the float itself, so 0.1f writes "0.1" rather
    // than the digits of its double widening.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// v * factor (a power of ten) with the significant digits of the shortest
// text of v, so that a depth of 10.123 km gives 10123 m, not 10123.000190...
std::string scaled(float v, double factor) {
    const std::string digits = number(v);
    if (digits.empty()) return {};
    int significant = 0;
    bool leading = true;
    // Counts mantissa digits up to any exponent, skipping the sign, the point and leading zeros:
    // "10.123" gives 5, "0.05" gives 1, "10" gives 2.
    for (char c : digits) {
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        if (c == '0' && leading) continue;
        leading = false;
        ++significant;
    }
    double value = 0.0;
    // The shortest text is read back as a double, so the product starts from 10.123 and not from
    // the float's exact binary value.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const double result = value * factor;
    if (!std::isfinite(result)) return {};
    // Enough digits that whole numbers (10 km = 10000 m) keep their plain form.
    const int whole_digits = std::fabs(result) >= 1.0 ? static_cast<int>(std::floor(std::log10(std::fabs(result)))) + 1 : 1;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, result, std::chars_format::general,
                                 std::clamp(std::max(significant, whole_digits), 1, 17));
    return std::string(buf, r.ptr);
}

std::size_t character_count(std::string_view utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), that is, one per
    // character.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool valid_authority(std::string_view a) {
    const auto allowed = [](char c, bool first) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The first character must be a letter or digit. The c != '\0' test is needed because
        // strchr finds the terminator when asked for '\0'.
        return alnum || (!first && std::strchr("-.*()_~'", c) != nullptr && c != '\0');
    };
    // At least three characters; the error text in build states the same rule.
    if (a.size() < 3) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!allowed(a[i], i == 0)) return false;
    return true;
}

// <name><value>v</value>[<uncertainty>u</uncertainty>]</name>; nothing
// without a value.
void quantity(XmlWriter& w, std::string_view name, const std::string& value, const std::string& uncertainty = {}) {
    // An empty value, as number gives for a non-finite value, writes no element at all.
    if (value.empty()) return;
    w.open(name);
    w.element("value", value);
    if (!uncertainty.empty()) w.element("uncertainty", uncertainty);
    w.close();
}

void comment(XmlWriter& w, const std::string& text) {
    // Empty or all-blank text writes no comment element.
    if (text.find_first_not_of(' ') == std::string::npos) return;
    w.open("comment");
    w.element("text", text);
    w.close();
}

// A station magnitude kind of the picks.
// The Wood-Anderson magnitude MWA is written as ML, the coda magnitude as Md.
struct StationMagnitudeKind {
    const char* type;
    // Its type text is also the last part of the station magnitude and magnitude identifiers.
    std::string (*text)(const SEISMIC_PHASE&);  // empty when the pick has none
    bool from_amplitude;  // measured on the pick's amplitude and period
};

// A station magnitude counts when it is greater than 0.
template <typename T>
std::string magnitude_text(T value) {
    // NaN fails the > test, so it and values of 0 or below give no station magnitude.
    return std::isfinite(value) && value > T(0) ? number(value) : std::string();
}

// build relies on this order: kKinds[0] must be mb and kKinds[1] Ms.
const StationMagnitudeKind kKinds[] = {
    {"mb", [](const SEISMIC_PHASE& p) { return magnitude_text(p.mb); }, true},
    {"Ms", [](const SEISMIC_PHASE& p) { return magnitude_text(p.ms); }, true},
    {"MPLP", [](const SEISMIC_PHASE& p) { return magnitude_text(p.mplp); }, true},
    {"MPSP", [](const SEISMIC_PHASE& p) { return magnitude_text(p.mpsp); }, true},
    {"ML", [](const SEISMIC_PHASE& p) { return magnitude_text(p.mwa); }, true},
    {"Md", [](const SEISMIC_PHASE& p) { return magnitude_text(p.mcoda); }, false},
};

// Both the no-magnitude marker and a non-finite value count as absent.
bool event_magnitude_present(float m) { return m != kNoEventMagnitude && std::isfinite(m); }

const char* onset_text(int code) {
    switch (code) {
        case kOnsetEmergent: return "emergent";
        case kOnsetImpulsive: return "impulsive";
        // A weak onset is written as QuakeML's "questionable".
        case kOnsetWeak: return "questionable";
        default: return nullptr;
    }
}

// U, +, c, u: up or compression; D, -, d, r: down or dilatation; ?: undecidable.
const char* polarity_text(int code) {
    switch (first_motion_letter(code)) {
        case 'U': case '+': case 'c': case 'u': return "positive";
        case 'D': case '-': case 'd': case 'r': return "negative";
        // Unknown letters give no polarity element, except the unknown code, which writes
        // "undecidable".
        default: return code == kFirstMotionUnknown ? "undecidable" : nullptr;
    }
}

// Largest gap between neighbouring azimuths, degrees (360 for one).
double azimuthal_gap(std::vector<double> azimuths) {
    std::sort(azimuths.begin(), azimuths.end());
    // Needs at least one azimuth; the wrap-around gap is checked first. For 10, 100 and 350, the
    // wrap gives 20, the neighbours 90 and 250, so the gap is 250.
    double gap = 360.0 - azimuths.back() + azimuths.front();
    for (std::size_t i = 1; i < azimuths.size(); ++i) gap = std::max(gap, azimuths[i] - azimuths[i - 1]);
    return gap;
}

// What the writer knows of each pick.
struct PickEntry {
    const SEISMIC_PHASE* pick;
    std::string id;
    XmlWriter::Attributes stream;
    bool amplitude = false;
    // Set only when the hypocentre is usable, the channel slot exists, and distance_azimuth
    // succeeds.
    std::optional<DistanceAzimuth> from_origin;  // epicentre to the pick's channel
};

class Document {
public:
    // Keeps references only; every argument must outlive build.
    Document(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
             const OriginErrors& errors, const QuakeMlOptions& options, QuakeMlReport& report)
        : event_(event), stations_(stations), names_(names), errors_(errors), options_(options), report_(report) {}

    Status build(std::string& text);

private:
    Status collect();
    void write_pick(const PickEntry& e);
    void write_amplitude(const PickEntry& e, int number);
    void write_origin();
    void write_quality();
    void write_uncertainty();
    void write_station_magnitudes();
    void write_magnitude(const StationMagnitudeKind& kind, float value, float spread);

    const CurrentEvent& event_;
    const StationTable& stations_;
    const PhaseNameTable& names_;
    const OriginErrors& errors_;
    const QuakeMlOptions& options_;
    QuakeMlReport& report_;
    XmlWriter w_;
    std::string base_;
    std::string origin_id_;
    std::vector<PickEntry> entries_;
};

Status Document::collect() {
    const Hypocentre& h = event_.hypocentre;
    // A hypocentre must be defined, finite and within ±90° and ±180° for an origin to be written.
    const bool located = h.defined && std::isfinite(h.latitude) && std::fabs(h.latitude) <= 90.0f &&
                         std::isfinite(h.longitude) && std::fabs(h.longitude) <= 180.0f && std::isfinite(h.depth);
    if (!located)
        report_.notes.push_back("The hypocentre is not defined: the file holds no origin, arrivals or station magnitudes");
    else if (h.origin_time == 0.0 || !is_valid_time(h.origin_time))
        report_.notes.push_back("The event has no origin time: the file holds no origin, arrivals or station magnitudes");
    else
        origin_id_ = base_ + "/origin";

    int position = 0;
    for (const SEISMIC_PHASE& p : event_.picks) {
        ++position;
        const std::string where = "Pick " + std::to_string(position);
        // A pick with a bad station index or time fails the whole export rather than being left
        // out.
        if (p.station_index < 0 || p.station_index >= stations_.count())
            return Status::failure(where + " names no station of the station table");
        const CScreenFields& station = stations_.at(p.station_index);
        if (!is_valid_time(p.time)) return Status::failure(where + " (" + station.name + ") has no valid time");
        // An out-of-range channel index keeps the pick but gives it no channelCode and no distance
        // from the origin.
        const ChannelSlot* slot = p.channel_index >= 0 && p.channel_index < kChannelSlots
                                      ? &station.slots[static_cast<std::size_t>(p.channel_index)]
                                      : nullptr;
        const std::string channel = slot ? slot->name : std::string();
        if (character_count(station.name) > kMaxCodeLength || character_count(channel) > kMaxCodeLength)
            return Status::failure("The station " + station.name + " channel " + channel +
                                   " has a code longer than the 8 characters QuakeML allows");
        PickEntry e;
        e.pick = &p;
        // position is 1-based in list order; the amplitude, arrival and station magnitude numbers
        // reuse it.
        e.id = base_ + "/pick/" + std::to_string(position);
        e.stream = {{"networkCode", options_.network}, {"stationCode", station.name}};
        if (!channel.empty()) e.stream.emplace_back("channelCode", channel);
        // A measured amplitude that is not finite gets no amplitude element and no amplitudeID.
        e.amplitude = p.amplitude_measured != 0 && std::isfinite(p.amplitude);
        if (!origin_id_.empty() && slot) {
            DistanceAzimuth da;
            if (distance_azimuth(h.latitude, h.longitude, slot->lat, slot->lon, da)) e.from_origin = da;
        }
        entries_.push_back(std::move(e));
    }
    return {};
}

void Document::write_pick(const PickEntry& e) {
    const SEISMIC_PHASE& p = *e.pick;
    w_.open("pick", {{"publicID", e.id}});
    // The pick's deltim becomes the time uncertainty only when it is positive.
    quantity(w_, "time", quakeml_time(p.time), p.deltim > 0.0 ? number(p.deltim) : std::string());
    w_.element("waveformID", "", e.stream);
    if (p.azimuth_valid) quantity(w_, "backazimuth", number(p.azimuth));
    if (const char* onset = onset_text(p.onset)) w_.element("onset", onset);
    if (const std::string& phase = names_.phase_name(p.phase_index); !phase.empty()) w_.element("phaseHint", phase);
    if (const char* polarity = polarity_text(p.first_motion)) w_.element("polarity", polarity);
    comment(w_, p.remark);
    w_.close();
    ++report_.picks;
}

void Document::write_amplitude(const PickEntry& e, int n) {
    const SEISMIC_PHASE& p = *e.pick;
    // n is the pick's position, not a count of amplitudes, so the identifier matches the
    // amplitudeID that write_station_magnitudes builds.
    w_.open("amplitude", {{"publicID", base_ + "/amplitude/" + std::to_string(n)}});
    // The amplitude is in micrometres; scaled gives metres with the same significant digits.
    quantity(w_, "genericAmplitude", scaled(p.amplitude, 1e-6));  // micrometres to metres
    w_.element("unit", "m");
    if (p.period > 0.0f) quantity(w_, "period", number(p.period));
    w_.element("pickID", e.id);
    w_.element("waveformID", "", e.stream);
    // A zero amplitude time counts as unset and writes no scalingTime.
    if (p.amplitude_time != 0.0) quantity(w_, "scalingTime", quakeml_time(p.amplitude_time));
    comment(w_, p.amplitude_filter);
    w_.close();
    ++report_.amplitudes;
}

void Document::write_quality() {
    std::set<int> associated, used, with_azimuth;
    int used_phases = 0;
    double squares = 0.0;
    int residuals = 0;
    std::vector<double> azimuths;
    std::optional<double> nearest, farthest;
    for (const PickEntry& e : entries_) {
        const SEISMIC_PHASE& p = *e.pick;
        // Associated counts take every pick; used counts take only included picks. The sets count
        // each station once.
        associated.insert(p.station_index);
        if (!p.included) continue;
        ++used_phases;
        used.insert(p.station_index);
        if (p.residual_valid && std::isfinite(p.residual)) {
            squares += static_cast<double>(p.residual) * p.residual;
            ++residuals;
        }
        if (!e.from_origin) continue;
        const double distance = e.from_origin->distance;
        nearest = std::min(nearest.value_or(distance), distance);
        farthest = std::max(farthest.value_or(distance), distance);
        // Only the first included pick of a station with a distance adds its azimuth, so a station
        // with several picks counts once in the gap.
        if (with_azimuth.insert(p.station_index).second) azimuths.push_back(e.from_origin->azimuth);
    }
    double rms = errors_.rms;
    // The !(rms >= 0) form also catches NaN. Residuals 0.3 and -0.4 then give sqrt(0.25 / 2) ≈
    // 0.354.
    if (!(rms >= 0.0) && residuals > 0) rms = std::sqrt(squares / residuals);
    w_.open("quality");
    w_.element("associatedPhaseCount", std::to_string(entries_.size()));
    w_.element("usedPhaseCount", std::to_string(used_phases));
    w_.element("associatedStationCount", std::to_string(associated.size()));
    w_.element("usedStationCount", std::to_string(used.size()));
    if (rms >= 0.0 && std::isfinite(rms)) w_.element("standardError", number(rms));
    if (!azimuths.empty()) w_.element("azimuthalGap", number(azimuthal_gap(azimuths)));
    if (nearest) w_.element("minimumDistance", number(*nearest));
    if (farthest) w_.element("maximumDistance", number(*farthest));
    w_.close();
}

void Document::write_uncertainty() {
    const ErrorEllipse& e = errors_.ellipse;
    const bool ellipse = std::isfinite(e.major_km) && std::isfinite(e.minor_km) && std::isfinite(e.direction_deg) &&
                         e.major_km >= 0.0 && e.minor_km >= 0.0 && e.direction_deg >= 0.0;
    const double dh = errors_.horizontal_error_km;
    const bool horizontal = std::isfinite(dh) && dh >= 0.0;
    if (!ellipse && !horizontal) return;
    w_.open("originUncertainty");
    // Kilometres are written as metres.
    if (horizontal) w_.element("horizontalUncertainty", number(dh * 1000.0));
    if (ellipse) {
        w_.element("minHorizontalUncertainty", number(e.minor_km * 1000.0));
        w_.element("maxHorizontalUncertainty", number(e.major_km * 1000.0));
        w_.element("azimuthMaxHorizontalUncertainty", number(e.direction_deg));
        // The confidence level is always written as 90 with an ellipse.
        w_.element("confidenceLevel", "90");
    }
    // When both are present, the ellipse is the preferred description.
    w_.element("preferredDescription", ellipse ? "uncertainty ellipse" : "horizontal uncertainty");
    w_.close();
}

void Document::write_origin() {
    const Hypocentre& h = event_.hypocentre;
    w_.open("origin", {{"publicID", origin_id_}});
    quantity(w_, "time", quakeml_time(h.origin_time));
    quantity(w_, "latitude", number(h.latitude));
    quantity(w_, "longitude", number(h.longitude));
    const double dz = errors_.depth_error_km;
    // A fixed depth gets no depth uncertainty and is marked as operator assigned.
    const bool depth_error = !event_.depth_fixed && std::isfinite(dz) && dz >= 0.0;
    quantity(w_, "depth", scaled(h.depth, 1000.0), depth_error ? number(dz * 1000.0) : std::string());
    if (event_.depth_fixed) w_.element("depthType", "operator assigned");
    write_quality();
    write_uncertainty();
    w_.element("type", "hypocenter");
    w_.element("evaluationMode", "manual");
    int n = 0;
    for (const PickEntry& e : entries_) {
        const SEISMIC_PHASE& p = *e.pick;
        w_.open("arrival", {{"publicID", base_ + "/arrival/" + std::to_string(++n)}});
        w_.element("pickID", e.id);
        w_.element("phase", names_.phase_name(p.phase_index));
        if (e.from_origin) w_.element("azimuth", number(e.from_origin->azimuth));
        // The pick's own distance is used when positive; otherwise the distance computed from the
        // origin is used.
        std::string distance = p.distance > 0.0f ? number(p.distance) : std::string();
        if (distance.empty() && e.from_origin) distance = number(e.from_origin->distance);
        if (!distance.empty()) w_.element("distance", distance);
        if (p.residual_valid) {
            if (const std::string r = number(p.residual); !r.empty()) w_.element("timeResidual", r);
        }
        // Included picks weigh 1 / (class + 1): class 0 gives 1, class 1 gives 0.5, class 4 or
        // more gives 0.2. Excluded picks weigh 0.
        w_.element("timeWeight", p.included ? number(1.0 / (std::min<int>(p.weight_class, 4) + 1)) : "0");
        w_.close();
        ++report_.arrivals;
    }
    w_.close();
    report_.origin = true;
}

void Document::write_station_magnitudes() {
    int n = 0;
    for (const PickEntry& e : entries_) {
        // n counts every entry, even those without magnitudes, so the identifiers keep the pick's
        // position.
        ++n;
        for (const StationMagnitudeKind& kind : kKinds) {
            const std::string mag = kind.text(*e.pick);
            if (mag.empty()) continue;
            w_.open("stationMagnitude", {{"publicID", base_ + "/stationmagnitude/" + std::to_string(n) + "/" + kind.type}});
            w_.element("originID", origin_id_);
            quantity(w_, "mag", mag);
            w_.element("type", kind.type);
            // A link to the amplitude is written only for the amplitude-based kinds and only when
            // the pick has an amplitude element.
            if (kind.from_amplitude && e.amplitude)
                w_.element("amplitudeID", base_ + "/amplitude/" + std::to_string(n));
            w_.element("waveformID", "", e.stream);
            w_.close();
            ++report_.station_magnitudes;
        }
    }
}

// An event magnitude with the spread of its station values: `spread` is
// their mean squared deviation, written as its root.
void Document::write_magnitude(const StationMagnitudeKind& kind, float value, float spread) {
    const std::string type = kind.type;
    std::set<int> stations;
    std::vector<std::string> contributions;
    int n = 0;
    for (const PickEntry& e : entries_) {
        ++n;
        // Contributions follow the same position and type scheme as write_station_magnitudes, so
        // the identifiers match.
        if (kind.text(*e.pick).empty()) continue;
        stations.insert(e.pick->station_index);
        contributions.push_back(base_ + "/stationmagnitude/" + std::to_string(n) + "/" + type);
    }
    w_.open("magnitude", {{"publicID", base_ + "/magnitude/" + type}});
    // A spread of 0.04 writes an uncertainty of 0.2; a negative or non-finite spread writes none.
    quantity(w_, "mag", number(value),
             std::isfinite(spread) && spread >= 0.0f ? number(std::sqrt(static_cast<double>(spread))) : std::string());
    w_.element("type", type);
    // Station magnitudes exist only with an origin, so the contributions are written only then.
    // stationCount still counts stations that hold a value.
    if (!origin_id_.empty()) {
        w_.element("originID", origin_id_);
        for (const std::string& id : contributions) {
            w_.open("stationMagnitudeContribution");
            w_.element("stationMagnitudeID", id);
            w_.element("weight", "1");
            w_.close();
        }
    }
    if (!stations.empty()) w_.element("stationCount", std::to_string(stations.size()));
    w_.element("evaluationMode", "manual");
    w_.close();
    ++report_.magnitudes;
}

Status Document::build(std::string& text) {
    const std::string key = event_key(event_.event_id);
    // The checks run before anything is written, so a failure leaves text untouched.
    if (key.empty()) return Status::failure("No event is chosen: there is nothing to export");
    if (!valid_authority(options_.authority))
        return Status::failure("The naming authority \"" + options_.authority +
                               "\" is not usable in identifiers: use at least three letters, digits or -.*()_~'"
                               ", starting with a letter or digit");
    if (options_.network.empty() || character_count(options_.network) > kMaxCodeLength)
        return Status::failure("The network code \"" + options_.network + "\" must have 1 to 8 characters");
    // The base must be set before collect, which builds the origin and pick identifiers from it.
    base_ = "smi:" + options_.authority + "/" + quakeml_identifier_part(key);
    if (Status s = collect(); !s) return s;

    w_.open("q:quakeml", {{"xmlns:q", kQuakeMlNamespace}, {"xmlns", kBedNamespace}});
    w_.open("eventParameters", {{"publicID", base_ + "/parameters"}});
    w_.open("event", {{"publicID", base_}});
    if (!origin_id_.empty()) w_.element("preferredOriginID", origin_id_);
    // The mb magnitude is preferred over Ms, and each is named only when build writes that
    // magnitude below.
    if (event_magnitude_present(event_.mb)) w_.element("preferredMagnitudeID", base_ + "/magnitude/mb");
    else if (event_magnitude_present(event_.ms)) w_.element("preferredMagnitudeID", base_ + "/magnitude/Ms");
    comment(w_, event_.comment);
    // Picks come first, then amplitudes, then the origin and station magnitudes, then the event
    // magnitudes.
    for (const PickEntry& e : entries_) write_pick(e);
    int n = 0;
    for (const PickEntry& e : entries_) {
        ++n;
        if (e.amplitude) write_amplitude(e, n);
    }
    if (!origin_id_.empty()) {
        write_origin();
        write_station_magnitudes();
    }
    if (event_magnitude_present(event_.mb)) write_magnitude(kKinds[0], event_.mb, event_.mb_uncertainty);
    if (event_magnitude_present(event_.ms)) write_magnitude(kKinds[1], event_.ms, event_.ms_uncertainty);
    text = w_.finish();
    return {};
}

}  // namespace

OriginErrors origin_errors_of(const CurrentEvent& event) {
    const LocationQuality& q = event.location_quality;
    const Hypocentre& a = q.hypocentre;
    const Hypocentre& b = event.hypocentre;
    const bool same = a.defined && b.defined && a.latitude == b.latitude && a.longitude == b.longitude &&
                      a.depth == b.depth && a.origin_time == b.origin_time;
    OriginErrors errors;
    // Errors are passed on only when the quality's hypocentre equals the current one exactly;
    // otherwise they keep their default values.
    if (!same) return errors;
    errors.rms = q.rms;
    errors.ellipse = {q.ellipse_major_km, q.ellipse_minor_km, q.ellipse_direction_deg};
    return errors;
}

std::string quakeml_identifier_part(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Letters, digits, '.', '-' and '_' are kept; every other byte becomes '~' and two
        // upper-case hex digits, so a space gives "~20" and '/' gives "~2F".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (keep) {
            out += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '~';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string quakeml_time(EpochTime t) {
    if (!is_valid_time(t)) return {};
    double whole = std::floor(t);
    // The fraction is rounded to microseconds; 0.9999996 rounds to 1000000, which carries into the
    // next whole second.
    auto micro = static_cast<long long>(std::llround((t - whole) * 1e6));
    if (micro >= 1000000) {
        whole += 1.0;
        micro -= 1000000;
    }
    CalendarTime c;
    if (!time_to_calendar(whole, c)) return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  static_cast<int>(c.seconds));
    std::string out = buf;
    if (micro > 0) {
        std::snprintf(buf, sizeof buf, ".%06lld", micro);
        std::string fraction = buf;
        // Trailing zeros are trimmed, so .250000 becomes ".25"; a zero fraction writes no point at
        // all.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        out += fraction;
    }
    return out + "Z";
}

Status quakeml_text(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                    const OriginErrors& errors, const QuakeMlOptions& options, std::string& text,
                    QuakeMlReport* report) {
    QuakeMlReport local;
    QuakeMlReport& r = report ? *report : local;
    // The report is reset even when the caller passes one, so every count starts at zero.
    r = {};
    Document document(event, stations, names, errors, options, r);
    return document.build(text);
}

Status write_quakeml_file(const std::string& path, const std::string& text) {
    struct stat st {};
    // Checks run only when the path exists; lstat looks at the path itself, without following a
    // symbolic link.
    if (::lstat(path.c_str(), &st) == 0) {
        if (Status s = check_readable_file(path, std::numeric_limits<std::size_t>::max()); !s)
            return Status::failure("\"" + path + "\" exists but cannot be read, so it is not written over: " + s.message());
        // An existing file must also pass the access check for reading before it is replaced.
        if (::access(path.c_str(), R_OK) != 0)
            return Status::failure("\"" + path + "\" exists but cannot be read, so it is not written over: " +
                                   std::strerror(errno));
    }
    // The text is written through write_file_atomically, and its message is passed on when that
    // fails.
    if (Status s = write_file_atomically(path, text); !s) return Status::failure("The QuakeML file was not written: " + s.message());
    return {};
}

}  // namespace kro
