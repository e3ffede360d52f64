#pragma once
// "Motion of particles": a modeless window with the three component names
// Z, X (NS), Y (EW) above the drawing area "Particle motion", which shows
// the three projections of a three-component selection. Closing hides it.

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "dsp/particle_motion.hpp"

namespace kro {

// The drawing area: a grey square with E against N (bottom left), N
// against Z (top left) and E against Z (top right), each a red polyline.
class ParticleMotionPlot final : public QWidget {
public:
    explicit ParticleMotionPlot(QWidget* parent = nullptr);
    // The samples of Z, X and Y (equal counts); empty clears the drawing.
    void set_motion(const std::array<std::vector<float>, 3>& zxy);
    // Clears the drawing and says why nothing is drawn.
    void set_note(const QString& note);
    bool has_motion() const { return !projections_.empty(); }
    const QString& note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Quarter {
        MotionProjection projection;
        QString horizontal, vertical;  // axis labels
        int column = 0, row = 0;       // 0 left / top, 1 right / bottom
    };
    std::vector<Quarter> projections_;
    QString note_;
};

class ParticleMotionWindow final : public QWidget {
public:
    explicit ParticleMotionWindow(QWidget* parent = nullptr);

    std::array<std::string, 3> names() const;
    void set_names(const std::array<std::string, 3>& names);
    // Component 0 Z, 1 X, 2 Y.
    void set_name(int component, const std::string& name);
    ParticleMotionPlot& plot() { return *plot_; }

private:
    std::array<QLineEdit*, 3> names_{};
    ParticleMotionPlot* plot_;
};

}  // namespace kro
