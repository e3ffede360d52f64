#include "location/tau_p.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "location/phase_path.hpp"

namespace kro {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Neighbouring samples of a branch lie at most this far apart (radians).
constexpr double kMaxSampleStep = 0.2 * kDegree;
constexpr int kUniformSamples = 400;

constexpr int index_of(WaveType w) { return w == WaveType::P ? 0 : 1; }

// One shell of the model between two radii, in which the slowness
// eta = r / v of each wave is a r^k. eta is 0 where the wave does not
// exist (S in the fluid outer core).
struct Shell {
    double r_top = 0.0, r_bottom = 0.0;  // km
    double eta_top[2] = {0.0, 0.0};      // s/rad, P and S
    double eta_bottom[2] = {0.0, 0.0};
    double k[2] = {1.0, 1.0};
    bool centre = false;  // reaches the centre: every ray turns in it
};

// Epicentral distance (rad) and travel time (s) of a piece of a ray.
struct Sum {
    double distance = 0.0;
    double time = 0.0;
    Sum& add(const Sum& other, int count) {
        distance += count * other.distance;
        time += count * other.time;
        return *this;
    }
};

// One sample of a branch: ray parameter (s/rad), distance (rad), time (s).
struct Sample {
    double p, distance, time;
};

// The samples of one path where the distance grows (or falls) steadily
// with the ray parameter; or, for a head or diffracted wave, its start and
// the ray parameter at which it runs on.
struct Branch {
    std::vector<Sample> samples;
    bool linear = false;
    const PhasePath* path = nullptr;
};

struct PreparedPhase {
    PhaseDescription description;
    std::vector<Branch> branches;
};

}  // namespace

// The shells of the model with a boundary at one source depth, the
// boundaries of its levels, and the phases prepared for that depth.
struct TauPModel::Impl {
    struct Depth {
        std::vector<Shell> shells;
        int level[6] = {0, 0, -1, -1, -1, -1};  // boundary index of each Level; -1: the model has none
        std::map<std::string, PreparedPhase, std::less<>> phases;
    };
    std::vector<ModelPoint> points;  // the model's points, thicker layers cut
    std::map<double, Depth> depths;
};

namespace {

int level_index(const TauPModel::Impl::Depth& d, Level l) { return d.level[static_cast<int>(l)]; }

Shell make_shell(double radius, double top_depth, double bottom_depth, const ModelPoint& top,
                 const ModelPoint& bottom) {
    Shell s;
    s.r_top = radius - top_depth;
    s.r_bottom = radius - bottom_depth;
    s.centre = s.r_bottom <= 1e-9;
    const double v_top[2] = {top.vp, top.vs};
    const double v_bottom[2] = {bottom.vp, bottom.vs};
    for (int w = 0; w < 2; ++w) {
        if (v_top[w] <= 0.0 || v_bottom[w] <= 0.0) continue;
        s.eta_top[w] = s.r_top / v_top[w];
        s.eta_bottom[w] = s.centre ? 0.0 : s.r_bottom / v_bottom[w];
        s.k[w] = s.centre ? 1.0 : std::log(s.eta_top[w] / s.eta_bottom[w]) / std::log(s.r_top / s.r_bottom);
    }
    return s;
}

ModelPoint between(const ModelPoint& a, const ModelPoint& b, double depth) {
    const double f = (depth - a.depth) / (b.depth - a.depth);
    return {depth, a.vp + f * (b.vp - a.vp), a.vs + f * (b.vs - a.vs), a.density + f * (b.density - a.density)};
}

// The ray of parameter p once through shell s of wave w, or false when it
// turns before its bottom.
bool pass_shell(const Shell& s, int w, double p, Sum& out) {
    const double et = s.eta_top[w], eb = s.eta_bottom[w];
    if (s.centre || et <= 0.0 || eb <= 0.0 || p > et || p > eb) return false;
    const double k = s.k[w];
    if (std::fabs(k) < 1e-9) {
        const double root = std::sqrt(et * et - p * p);
        if (root <= 0.0) return false;
        const double l = std::log(s.r_top / s.r_bottom);
        out = {p * l / root, et * et * l / root};
        return true;
    }
    out = {(std::acos(p / et) - std::acos(p / eb)) / k, (std::sqrt(et * et - p * p) - std::sqrt(eb * eb - p * p)) / k};
    return true;
}

bool pass(const std::vector<Shell>& shells, int w, int from, int to, double p, Sum& out) {
    if (from < 0 || to < 0 || from > to) return false;
    out = {};
    for (int j = from; j < to; ++j) {
        Sum piece;
        if (!pass_shell(shells[static_cast<std::size_t>(j)], w, p, piece)) return false;
        out.add(piece, 1);
    }
    return true;
}

// Down from boundary `from` to where the ray turns (where eta = p, or at a
// boundary below which eta is smaller than p), which must lie above
// boundary `limit`.
bool turn(const std::vector<Shell>& shells, int w, int from, int limit, double p, Sum& out) {
    if (from < 0 || limit < 0) return false;
    out = {};
    for (int j = from; j < static_cast<int>(shells.size()) && j < limit; ++j) {
        const Shell& s = shells[static_cast<std::size_t>(j)];
        const double et = s.eta_top[w];
        if (et <= 0.0 || p >= et) return j > from;
        if (s.centre || p > s.eta_bottom[w]) {
            out.add({std::acos(p / et) / s.k[w], std::sqrt(et * et - p * p) / s.k[w]}, 1);
            return true;
        }
        Sum piece;
        pass_shell(s, w, p, piece);
        out.add(piece, 1);
    }
    return false;
}

bool evaluate(const TauPModel::Impl::Depth& d, const PhasePath& path, double p, Sum& total) {
    total = {};
    const int source = level_index(d, Level::Source);
    if (path.leaves_upward && source == 0) return false;
    if (path.source_in_crust && !(source < level_index(d, Level::Moho))) return false;
    for (const PathPiece& piece : path.pieces) {
        const int w = index_of(piece.wave);
        const int from = level_index(d, piece.from), to = level_index(d, piece.to);
        Sum leg;
        const bool ok = piece.kind == PathPiece::Pass ? pass(d.shells, w, from, to, p, leg)
                                                      : turn(d.shells, w, from, to, p, leg);
        if (!ok) return false;
        total.add(leg, piece.count);
    }
    return total.distance > 0.0 || total.time > 0.0;
}

// The ray parameters a path is first sampled at: evenly spread, and the
// slownesses on both sides of every jump of the model (where the shell a
// ray turns in jumps) and at the source, each with its two neighbours, so
// that branches end where they truly end.
std::vector<double> first_ray_parameters(const std::vector<Shell>& shells, int source) {
    double highest = 0.0;
    std::vector<double> ps;
    auto add = [&ps](double eta) {
        if (eta > 0.0) ps.insert(ps.end(), {eta * (1.0 - 1e-9), eta, eta * (1.0 + 1e-9)});
    };
    for (std::size_t j = 0; j < shells.size(); ++j)
        for (int w = 0; w < 2; ++w) {
            highest = std::max(highest, shells[j].eta_top[w]);
            const bool jump = j == 0 || shells[j - 1].eta_bottom[w] != shells[j].eta_top[w];
            const bool source_here = static_cast<int>(j) == source;
            if (jump || source_here) {
                add(shells[j].eta_top[w]);
                if (j > 0) add(shells[j - 1].eta_bottom[w]);
            }
        }
    for (int i = 0; i <= kUniformSamples; ++i) ps.push_back(highest * i / kUniformSamples);
    std::sort(ps.begin(), ps.end());
    ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
    return ps;
}

// The last ray parameter between `valid` and `invalid` at which the path
// still exists.
Sample edge_of(const TauPModel::Impl::Depth& d, const PhasePath& path, Sample valid, double invalid) {
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (valid.p + invalid);
        Sum s;
        if (evaluate(d, path, mid, s)) valid = {mid, s.distance, s.time};
        else invalid = mid;
    }
    return valid;
}

// More samples between a and b until neighbours lie close enough.
void fill_between(const TauPModel::Impl::Depth& d, const PhasePath& path, const Sample& a, const Sample& b,
                  int depth, std::vector<Sample>& out) {
    if (depth > 0 && std::fabs(b.distance - a.distance) > kMaxSampleStep) {
        const double mid = 0.5 * (a.p + b.p);
        Sum s;
        if (evaluate(d, path, mid, s)) {
            const Sample m{mid, s.distance, s.time};
            fill_between(d, path, a, m, depth - 1, out);
            out.push_back(m);
            fill_between(d, path, m, b, depth - 1, out);
        }
    }
}

void add_monotone_branches(std::vector<Sample>& run, const PhasePath& path, std::vector<Branch>& out) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < run.size(); ++i) {
        const bool last = i + 1 == run.size();
        const bool turns_back = !last && (run[i].distance - run[i - 1].distance) * (run[i + 1].distance - run[i].distance) < 0.0;
        if (!turns_back && !last) continue;
        Branch b;
        b.path = &path;
        b.samples.assign(run.begin() + static_cast<std::ptrdiff_t>(start), run.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (b.samples.size() >= 2) out.push_back(std::move(b));
        start = i;
    }
}

void prepare_ordinary(const TauPModel::Impl::Depth& d, const PhasePath& path, std::vector<Branch>& out) {
    std::vector<Sample> run;
    std::optional<double> last_invalid;
    auto close_run = [&](std::optional<double> invalid_after) {
        if (run.empty()) return;
        if (invalid_after) run.push_back(edge_of(d, path, run.back(), *invalid_after));
        std::vector<Sample> dense;
        dense.push_back(run.front());
        for (std::size_t i = 1; i < run.size(); ++i) {
            fill_between(d, path, run[i - 1], run[i], 12, dense);
            dense.push_back(run[i]);
        }
        add_monotone_branches(dense, path, out);
        run.clear();
    };
    for (double p : first_ray_parameters(d.shells, level_index(d, Level::Source))) {
        Sum s;
        if (evaluate(d, path, p, s)) {
            if (run.empty() && last_invalid) run.push_back(edge_of(d, path, {p, s.distance, s.time}, *last_invalid));
            run.push_back({p, s.distance, s.time});
        } else {
            close_run(p);
            last_invalid = p;
        }
    }
    close_run(std::nullopt);
}

// A wave along a boundary at a fixed ray parameter: its start (the rays
// down to the boundary and back up) and the ray parameter it runs on with.
void prepare_along(const TauPModel::Impl::Depth& d, const PhasePath& path, std::vector<Branch>& out) {
    const int w = index_of(path.first_wave);
    double p = 0.0;
    if (path.special == PhasePath::HeadWave) {
        const int below = level_index(d, Level::Moho);
        if (below < 0 || below >= static_cast<int>(d.shells.size())) return;
        p = d.shells[static_cast<std::size_t>(below)].eta_top[w];
    } else {
        const int above = level_index(d, Level::Cmb) - 1;
        if (above < 0) return;
        p = d.shells[static_cast<std::size_t>(above)].eta_bottom[w];
    }
    Sum s;
    if (p <= 0.0 || !evaluate(d, path, p, s)) return;
    Branch b;
    b.path = &path;
    b.linear = true;
    b.samples = {{p, s.distance, s.time}, {p, kPi, s.time + p * (kPi - s.distance)}};
    if (s.distance < kPi) out.push_back(std::move(b));
}

double slowness_at_source(const TauPModel::Impl::Depth& d, WaveType w, bool upward) {
    const int src = level_index(d, Level::Source);
    const int wi = index_of(w);
    if (upward) return src > 0 ? d.shells[static_cast<std::size_t>(src - 1)].eta_bottom[wi] : 0.0;
    return d.shells[static_cast<std::size_t>(src)].eta_top[wi];
}

double angle_of(double p, double eta) {
    if (eta <= 0.0) return 90.0;
    return std::asin(std::clamp(p / eta, 0.0, 1.0)) / kDegree;
}

// The arrivals of one branch at a distance `target` (rad).
void arrivals_on(const TauPModel::Impl::Depth& d, const Branch& b, const PreparedPhase& phase, double depth_km,
                 double distance_deg, double target, std::vector<Arrival>& out) {
    const std::vector<Sample>& s = b.samples;
    const bool rising = s.back().distance > s.front().distance;
    const double lo = rising ? s.front().distance : s.back().distance;
    const double hi = rising ? s.back().distance : s.front().distance;
    if (target < lo || target > hi) return;
    // The pair of samples around the target.
    std::size_t i = 1;
    {
        std::size_t a = 1, z = s.size() - 1;
        while (a < z) {
            const std::size_t m = (a + z) / 2;
            const bool beyond = rising ? s[m].distance >= target : s[m].distance <= target;
            if (beyond) z = m;
            else a = m + 1;
        }
        i = a;
    }
    const Sample& a = s[i - 1];
    const Sample& c = s[i];
    double time = 0.0, p = a.p;
    const double h = c.distance - a.distance;
    if (b.linear || std::fabs(h) < 1e-15) {
        time = a.time + a.p * (target - a.distance);
    } else {
        // Cubic Hermite in distance with the slopes dT/dDelta = p at both ends.
        const double t = (target - a.distance) / h;
        const double t2 = t * t, t3 = t2 * t;
        time = (2 * t3 - 3 * t2 + 1) * a.time + (t3 - 2 * t2 + t) * h * a.p + (-2 * t3 + 3 * t2) * c.time +
               (t3 - t2) * h * c.p;
        p = a.p + t * (c.p - a.p);
    }
    Arrival arrival;
    arrival.phase = phase.description.name;
    if (phase.description.names_branches) {
        const std::string branch = (c.distance - a.distance) * (c.p - a.p) > 0.0 ? "ab" : "bc";
        if (!phase.description.branch.empty() && phase.description.branch != branch) return;
        if (phase.description.branch.empty()) arrival.phase += branch;
    }
    arrival.distance = distance_deg;
    arrival.depth = depth_km;
    arrival.time = time;
    arrival.ray_parameter = p * kDegree;
    const PhasePath& path = *b.path;
    const double takeoff = angle_of(p, slowness_at_source(d, path.first_wave, path.leaves_upward));
    arrival.takeoff = path.leaves_upward ? 180.0 - takeoff : takeoff;
    arrival.incidence = angle_of(p, d.shells.front().eta_top[index_of(path.last_wave)]);
    out.push_back(arrival);
}

}  // namespace

const std::vector<std::string>& standard_phase_names() {
    static const std::vector<std::string> names = {
        "P",   "p",   "S",   "s",     "Pn",    "Pg",  "Sn", "Sg", "PcP", "ScS", "PKP",   "PKiKP", "PKIKP",
        "SKS", "SKKS", "pP", "sP",    "sS",    "PP",  "SS", "PS", "SP",  "Pdiff", "Sdiff"};
    return names;
}

TauPModel::TauPModel(EarthModel model, double max_layer_km) : model_(std::move(model)), impl_(std::make_unique<Impl>()) {
    // Layers thicker than max_layer_km are cut, the velocities following
    // the model's linearly in depth.
    const std::vector<ModelPoint>& pts = model_.points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i > 0 && pts[i].depth > pts[i - 1].depth && max_layer_km > 0.0) {
            const int pieces = static_cast<int>(std::ceil((pts[i].depth - pts[i - 1].depth) / max_layer_km));
            for (int k = 1; k < pieces; ++k)
                impl_->points.push_back(
                    between(pts[i - 1], pts[i], pts[i - 1].depth + (pts[i].depth - pts[i - 1].depth) * k / pieces));
        }
        impl_->points.push_back(pts[i]);
    }
}

TauPModel::~TauPModel() = default;

Status TauPModel::arrivals(double depth_km, double distance_deg, const std::vector<std::string>& phases,
                           std::vector<Arrival>& out) {
    out.clear();
    if (!std::isfinite(depth_km) || depth_km < 0.0 || depth_km >= model_.cmb)
        return Status::failure("The source depth must lie between the surface and the core-mantle boundary (" +
                               std::to_string(model_.cmb) + " km) of model " + model_.name);
    if (!std::isfinite(distance_deg) || distance_deg < 0.0 || distance_deg > 180.0)
        return Status::failure("The distance must lie between 0 and 180 degrees");
    Impl::Depth& d = impl_->depths[depth_km];
    if (d.shells.empty()) {
        const std::vector<ModelPoint>& pts = impl_->points;
        auto boundary_at = [&] { return static_cast<int>(d.shells.size()); };
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const ModelPoint& top = pts[i - 1];
            const ModelPoint& bottom = pts[i];
            if (bottom.depth <= top.depth) continue;
            const auto mark = [&](double depth) {
                if (std::isfinite(model_.moho) && depth == model_.moho) d.level[static_cast<int>(Level::Moho)] = boundary_at();
                if (depth == model_.cmb) d.level[static_cast<int>(Level::Cmb)] = boundary_at();
                if (depth == model_.icb) d.level[static_cast<int>(Level::Icb)] = boundary_at();
            };
            mark(top.depth);
            if (depth_km > top.depth && depth_km < bottom.depth) {
                const ModelPoint at = between(top, bottom, depth_km);
                d.shells.push_back(make_shell(model_.radius, top.depth, depth_km, top, at));
                d.level[static_cast<int>(Level::Source)] = boundary_at();
                d.shells.push_back(make_shell(model_.radius, depth_km, bottom.depth, at, bottom));
            } else {
                if (depth_km == top.depth) d.level[static_cast<int>(Level::Source)] = boundary_at();
                d.shells.push_back(make_shell(model_.radius, top.depth, bottom.depth, top, bottom));
            }
        }
        d.level[static_cast<int>(Level::Centre)] = static_cast<int>(d.shells.size());
    }
    for (const std::string& name : phases) {
        auto found = d.phases.find(name);
        if (found == d.phases.end()) {
            PreparedPhase prepared;
            if (Status s = describe_phase(name, prepared.description); !s) return s;
            found = d.phases.emplace(name, std::move(prepared)).first;
            PreparedPhase& ph = found->second;
            for (const PhasePath& path : ph.description.paths) {
                if (path.special == PhasePath::Ordinary) prepare_ordinary(d, path, ph.branches);
                else prepare_along(d, path, ph.branches);
            }
        }
        const PreparedPhase& ph = found->second;
        // A ray reaches the receiver after travelling the distance, or the
        // rest of the great circle (beyond 180 degrees), or once round and on.
        const double target = distance_deg * kDegree;
        std::vector<double> travelled = {target, 2 * kPi + target};
        if (target < kPi) travelled.push_back(2 * kPi - target);
        for (const Branch& b : ph.branches)
            for (double t : travelled) arrivals_on(d, b, ph, depth_km, distance_deg, t, out);
    }
    std::sort(out.begin(), out.end(), [](const Arrival& a, const Arrival& b) { return a.time < b.time; });
    // Two branches meeting at a caustic both give its arrival: keep one.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Arrival& a, const Arrival& b) {
                              return a.phase == b.phase && std::fabs(a.time - b.time) < 1e-6;
                          }),
              out.end());
    return {};
}

}  // namespace kro
