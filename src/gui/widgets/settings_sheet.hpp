#pragma once
// The "Settings" sheet: a dialog of tabbed pages, each of which applies its
// own changes when the sheet is confirmed. The frame fills it with the
// pages of every area; the waveform window opens it with its own page.

#include <QDialog>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace kro {

class SettingsSheet final : public QDialog {
public:
    explicit SettingsSheet(QWidget* parent);
    // Adds a page; `apply` runs when the sheet is confirmed.
    void add_page(QWidget* page, std::function<void()> apply);
    QTabWidget* tabs() const { return tabs_; }

private:
    QTabWidget* tabs_;
    std::vector<std::function<void()>> apply_;
};

}  // namespace kro
