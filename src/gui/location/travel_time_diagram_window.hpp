#pragma once
// The diagram of travel-time curves ("Hodograph"): travel time to the
// right, epicentral distance upwards, one labelled polyline per phase of
// the curves given, on a white background with both axes in their units.

#include <QWidget>
#include <vector>

#include "location/travel_time_diagram.hpp"

namespace kro {

class TravelTimeDiagramWindow final : public QWidget {
public:
    explicit TravelTimeDiagramWindow(QWidget* parent = nullptr);

    // The curves to draw, from a source at `depth_km`; the time axis runs
    // from 0 to a round number at or above the latest of their times, the
    // distance axis from 0 to `last_distance_deg`.
    void set_curves(std::vector<DiagramCurve> curves, double depth_km, int last_distance_deg);
    const std::vector<DiagramCurve>& curves() const { return curves_; }
    // The right end of the time axis (s).
    double time_axis_end() const { return time_end_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DiagramCurve> curves_;
    double depth_km_ = 0.0;
    int last_distance_ = 1;
    double time_end_ = 1.0;
};

}  // namespace kro
