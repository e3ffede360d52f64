#pragma once
// The dialogs of the distance tools: the distance from two phases on one
// station ("Estimation of distance to the epicenter..."), the distance and
// azimuth calculator ("Distance and azimuth"), the reference station of
// the plane-wave fit and its result ("Calculation result"). Each computes
// through the headless functions of location/distance_tools.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>

#include "display/workstation.hpp"
#include "location/distance_tools.hpp"

namespace kro {

// The phases the distance dialog offers: the list of the active phase set,
// or every phase name when the set is "all" or its list is empty.
std::vector<std::string> active_set_phases(const ProfileFile& ini, const PhaseNameTable& names);

class TwoPhaseDistanceDialog final : public QDialog {
public:
    // For the picks of (station, channel); `depth_km` is the depth shown
    // first and keeps the one used last.
    TwoPhaseDistanceDialog(Workstation& ws, int station, int channel, double& depth_km, QWidget* parent = nullptr);

    // "Calculate": the checks, the result box, and on its OK the distance
    // and origin time go to the station, the event and both picks.
    void calculate();

    QComboBox* first() const { return first_; }
    QComboBox* second() const { return second_; }
    QLineEdit* depth() const { return depth_; }
    QPushButton* calculate_button() const { return calculate_; }

private:
    Workstation& ws_;
    int station_, channel_;
    double& depth_km_;
    QComboBox* first_;
    QComboBox* second_;
    QLineEdit* depth_;
    QPushButton* calculate_;
};

class DistanceAzimuthDialog final : public QDialog {
public:
    // The initial point preset from the hypocentre when it is defined.
    DistanceAzimuthDialog(const Hypocentre& hypocentre, Messenger& messenger, QWidget* parent = nullptr);

    // "OK": an unreadable or out-of-range coordinate beeps and takes the
    // focus; else the three results are filled. The dialog stays open.
    void calculate();

    // Initial latitude, longitude, end latitude, longitude.
    QLineEdit* coordinate(int i) const { return coordinates_[static_cast<std::size_t>(i)]; }
    QLineEdit* distance() const { return distance_; }
    QLineEdit* azimuth() const { return azimuth_; }
    QLineEdit* back_azimuth() const { return back_azimuth_; }
    QPushButton* ok_button() const { return ok_; }

private:
    Messenger& messenger_;
    std::array<QLineEdit*, 4> coordinates_{};
    QLineEdit* distance_;
    QLineEdit* azimuth_;
    QLineEdit* back_azimuth_;
    QPushButton* ok_;
};

// The reference station of the plane-wave fit: the loaded stations by
// name; "Ok" with a row chosen ends with its index.
class ReferenceStationDialog final : public QDialog {
public:
    ReferenceStationDialog(const StationTable& stations, int preselected, Messenger& messenger,
                           QWidget* parent = nullptr);

    int station() const { return station_; }
    QListWidget* list() const { return list_; }
    void accept() override;

private:
    Messenger& messenger_;
    QListWidget* list_;
    int station_ = -1;
};

// "Calculation result" of the plane-wave fit; "Ok" accepts it.
class PlaneWaveResultDialog final : public QDialog {
public:
    PlaneWaveResultDialog(const PlaneWaveFit& fit, QWidget* parent = nullptr);
};

}  // namespace kro
