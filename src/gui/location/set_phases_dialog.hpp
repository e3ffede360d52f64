#pragma once
// "Set phases": predicted marks of the checked phases on the active trace,
// from a distance and depth and either the origin time, a marked reference
// phase, or both (then the distance follows from the reference phase).
// The predefined sets of "PRESELECTED PHASES" check their phases and are
// edited from here; every spin button re-runs the current mode, so the
// marks move with the values.

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "location/distance_tools.hpp"

namespace kro {

class SetPhasesDialog final : public QDialog {
public:
    // `trace` is the channel of the active trace, none without one.
    SetPhasesDialog(Workstation& ws, std::optional<ChannelDescription> trace, QWidget* parent = nullptr);

    // "Load current parameters of epicenter": depth and origin time of the
    // event, distance from the trace's channel to the epicentre (5 without
    // a trace or hypocentre).
    void load_parameters();
    // "Set phases": the marks of the current mode (a beep without a trace
    // or with an unreadable distance or depth).
    void place();
    // A predefined set (0-2) checked and named in `Selection`; -1 "Pure".
    void check_set(int set);
    // A spin button: adds `step` to the distance or depth (kept within
    // range) and re-runs the current mode.
    void step_distance(double step);
    void step_depth(double step);

    QListWidget* phases() const { return phases_; }
    QLineEdit* distance() const { return distance_; }
    QLineEdit* depth() const { return depth_; }
    QDateTimeEdit* origin() const { return origin_; }
    QComboBox* reference() const { return reference_; }
    // The checked mode radio button.
    void set_mode(PredictionMode mode);
    PredictionMode mode() const;
    // The origin time field, epoch seconds (UTC).
    double origin_time() const;
    void set_origin_time(double t);

private:
    QPushButton* add_button(const QString& text, const char* name);

    Workstation& ws_;
    std::optional<ChannelDescription> trace_;
    QListWidget* phases_;
    QLineEdit* distance_;
    QLineEdit* depth_;
    QDateTimeEdit* origin_;
    QComboBox* reference_;
    QButtonGroup* modes_;
    bool updating_ = false;
};

}  // namespace kro
