/*
 * Samples the tables at whole degrees for one source depth, cuts each phase's samples into pieces
 * where no time exists, and gives two helpers for drawing them: the latest time over all curves
 * and a rounded end for an axis.
 */
#include "location/travel_time_diagram.hpp"

#include <algorithm>
#include <cmath>

namespace kro {

std::vector<DiagramCurve> travel_time_diagram(const TravelTimeTables& tables, const DiagramLayout& layout) {
    std::vector<DiagramCurve> curves;
    const int count = std::min(layout.phase_count, tables.names.phase_count());
    for (int phase = 0; phase < count; ++phase) {
        DiagramCurve curve;
        curve.phase = tables.names.phase_name(phase);
        std::vector<DiagramPoint> piece;
        // A phase present at 0-3 degrees, missing at 4 and present at 5 gives the pieces 0-3 and
        // 5.
        for (int d = 0; d <= layout.last_distance_deg; ++d) {
            const double t = tables.travel_time(phase, layout.depth_km, d);
            if (t >= 0.0) {
                piece.push_back({static_cast<double>(d), t});
            } else if (!piece.empty()) {
                curve.pieces.push_back(std::move(piece));
                piece.clear();
            }
        }
        if (!piece.empty()) curve.pieces.push_back(std::move(piece));
        if (!curve.pieces.empty()) curves.push_back(std::move(curve));
    }
    return curves;
}

double diagram_latest_time(const std::vector<DiagramCurve>& curves) {
    double latest = 0.0;
    for (const DiagramCurve& c : curves)
        for (const auto& piece : c.pieces)
            for (const DiagramPoint& p : piece) latest = std::max(latest, p.time_s);
    return latest;
}

double round_axis_end(double value) {
    if (!(value > 0.0) || !std::isfinite(value)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value * (1.0 - 1e-12)) return step * power;
    return 10.0 * power;
}

}  // namespace kro
