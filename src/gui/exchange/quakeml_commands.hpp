#pragma once
// "Export QuakeML ..." of the phase-list window: the current event (its
// hypocentre, picks, amplitudes and magnitudes) written as a QuakeML 1.2
// file the analyst chooses, with a message telling what was written or why
// nothing was.

#include <functional>
#include <optional>
#include <string>

#include "gui/frame/command_family.hpp"

class QWidget;

namespace kro {

class CommandDispatcher;
class Workstation;

// The command number, in the range the command map leaves to the program's own commands.
inline constexpr int kExportQuakeMlCommand = 34100;

class QuakeMlCommands : public CommandFamily {
public:
    QuakeMlCommands(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent);

    // The file to write, proposed as "<event>.xml" in the output folder; by
    // default a file dialog. Nothing means cancelled.
    std::function<std::optional<std::string>(const std::string& proposed)>& file_chooser() { return choose_file_; }

    void install();
    // Runs the export; true when a file was written.
    bool export_event();

private:
    std::optional<std::string> ask_file(const std::string& proposed);

    Workstation& ws_;
    CommandDispatcher& dispatcher_;
    QWidget* parent_;
    std::function<std::optional<std::string>(const std::string&)> choose_file_;
};

}  // namespace kro
