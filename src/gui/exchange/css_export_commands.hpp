#pragma once
// The CSS 3.0 flat-file commands: "Save data in format CSS 3.0 ..." of the
// waveform window (33167: the active panes' data as a wfdisc file with one
// sample file per gap-free segment), and of the phase list "Save
// processing results to files CSS" (33153: the current event) and "Save
// processing results from database to files CSS" (33181: the events of a
// time range in the main database). The *_to functions do the work
// without a dialog and show failures through the messenger.

#include <string>

#include "core/status.hpp"
#include "core/time.hpp"
#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class MainFrame;

class CssExportCommands final : public CommandFamily {
public:
    CssExportCommands(MainFrame& frame, Workstation& workstation);

    // Registers the handlers.
    void install();

    // The dialogs, then the work.
    void save_waveforms();
    void write_event_files();
    void export_event_files();

    // The active panes' data, joined into gap-free segments, in the
    // sample format of the settings. Nothing without active panes.
    Status save_waveforms_to(const std::string& wfdisc_path);
    // The current event's files "<identifier>.Origin" ... in `folder`.
    Status write_event_files_to(int identifier, const std::string& folder);
    // The events of [from, to] of the main database; says so on success.
    Status export_event_files_to(EpochTime from, EpochTime to, const std::string& folder);

private:
    Messenger& messenger() const { return *ws_.context.messenger; }

    MainFrame& frame_;
    Workstation& ws_;
};

}  // namespace kro
