#pragma once
// The settings page "Parameters of saving in data format CSS 3.0": the
// folder the wfdisc save dialog starts in and the sample format of the
// saved waveforms (section CSS30DATAOUTPUT, keys DIR and FORMAT).

#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "core/app_context.hpp"

namespace kro {

class CssOutputPage final : public QWidget {
public:
    explicit CssOutputPage(AppContext& ctx, QWidget* parent = nullptr);

    // Takes both values into the settings and writes them to KRO.INI; a
    // write that fails is shown and leaves the settings as they were.
    void apply();

    QLineEdit* folder_edit() const { return folder_; }
    // 0 i4, 1 f4, 2 s4.
    void set_format(int format);

private:
    AppContext& ctx_;
    QLineEdit* folder_ = nullptr;
    QRadioButton* formats_[3] = {};
};

}  // namespace kro
