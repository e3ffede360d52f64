#pragma once
// The detector property sheet "Detector parms": the page of the KRO
// detector ("LTA/STA detector") and the page of the fixed-point detector
// ("Velmora+LTA/STA detector"), each with the long- and short-term windows,
// the detection level and "Apply filter" (disabled on the second page).
// "Apply" (and OK) checks the page that is showing and hands its values
// on; "Clear the list of detections" clears the detections.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "core/messenger.hpp"
#include "dsp/pane_detection.hpp"

namespace kro {

// One page ("Parameters of detector").
class DetectorPage final : public QWidget {
public:
    DetectorPage(const QString& caption, const DetectorParams& preset, bool filter_enabled, QWidget* parent = nullptr);

    // The fields read as parameters; a field that is not a number, or
    // values outside the sheet's ranges, give the reason instead.
    Status read(DetectorParams& params) const;

    QLineEdit* lta() const { return lta_; }
    QLineEdit* sta() const { return sta_; }
    QLineEdit* level() const { return level_; }
    QCheckBox* filter() const { return filter_; }
    QPushButton* clear_button() const { return clear_; }

private:
    QLineEdit* lta_;
    QLineEdit* sta_;
    QLineEdit* level_;
    QCheckBox* filter_;
    QPushButton* clear_;
};

class DetectorSheet final : public QDialog {
public:
    // What the sheet's buttons do to the active panes.
    struct Actions {
        std::function<void(DetectorKind, const DetectorParams&)> apply;  // set the parameters, run the detector
        std::function<void()> clear;                                     // clear the detections
    };

    // Pages preset from a pane's detectors; bad values are shown by `messenger`.
    DetectorSheet(QWidget* parent, const PaneDetectors& preset, Messenger& messenger, Actions actions);

    DetectorPage* page(DetectorKind kind) const { return pages_[kind == DetectorKind::Kro ? 0 : 1]; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* apply_button() const { return apply_; }

private:
    // Checks the page showing and hands its values on; false when refused.
    bool apply_page();

    Messenger& messenger_;
    Actions actions_;
    QTabWidget* tabs_;
    std::array<DetectorPage*, 2> pages_{};
    QPushButton* apply_;
};

}  // namespace kro
