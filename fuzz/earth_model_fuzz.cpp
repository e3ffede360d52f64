// Any bytes as an Earth model, both as .tvel and as .nd text: the reader
// must refuse what it cannot use, and a model it accepts must hold what
// the tau-p engine relies on: finite points from the surface down to a
// centre below 6000 km, no depth more than twice, Vp above 0, Vs not
// negative, and the boundaries in order (Moho above the core-mantle
// boundary above the inner-core boundary, each where the model has a
// discontinuity).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "location/earth_model.hpp"

namespace {

bool at_discontinuity(const std::vector<kro::ModelPoint>& points, double depth) {
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].depth == depth && points[i - 1].depth == depth) return true;
    return false;
}

void check(const kro::EarthModel& m) {
    const auto& p = m.points;
    if (p.empty() || p.front().depth != 0.0 || m.radius != p.back().depth || !(m.radius > 6000.0)) std::abort();
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!std::isfinite(p[i].depth) || !std::isfinite(p[i].vp) || !std::isfinite(p[i].vs) ||
            !std::isfinite(p[i].density) || !(p[i].vp > 0.0) || p[i].vs < 0.0 || p[i].density < 0.0)
            std::abort();
        if (i > 0 && p[i].depth < p[i - 1].depth) std::abort();
        if (i > 1 && p[i].depth == p[i - 2].depth) std::abort();
    }
    if (!at_discontinuity(p, m.cmb)) std::abort();
    if (!std::isnan(m.moho) && !(m.moho < m.cmb && at_discontinuity(p, m.moho))) std::abort();
    if (!std::isnan(m.icb) && !(m.icb > m.cmb && at_discontinuity(p, m.icb))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::EarthModel model;
    if (kro::read_tvel_model(text, "fuzz", model)) check(model);
    kro::EarthModel named;
    if (kro::read_nd_model(text, "fuzz", named)) check(named);
    return 0;
}
