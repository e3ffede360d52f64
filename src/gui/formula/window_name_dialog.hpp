#pragma once
// "Window select": the names by which formulas address data ("d<k>",
// "t<k>", "sd<k>", "st<k>" of the panes, "w<k>" of the workbench) with a
// comment each. "Select" or a double click gives the chosen name (at most
// 15 characters); without a selection nothing is given.

#include <QDialog>
#include <QTreeWidget>
#include <vector>

#include "display/formula_trace_sources.hpp"

namespace kro {

class WindowNameDialog final : public QDialog {
public:
    static constexpr int kMaxNameLength = 15;

    explicit WindowNameDialog(const std::vector<WindowName>& names, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    // The name chosen with "Select"; empty when none.
    const QString& chosen() const { return chosen_; }
    void select();

private:
    QTreeWidget* list_;
    QString chosen_;
};

}  // namespace kro
