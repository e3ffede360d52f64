#pragma once
// Waveforms in the formats data centres send: "Load data in format
// MiniSEED or SAC..." (33300) imports files into the file store and shows
// the imported channels, one pane each, as the CSS 3.0 import does; "Save
// data in format MiniSEED..." (33301) writes the data of the active panes,
// one file per pane. Channels an import finds missing from the station
// table can be added there from a StationXML or SAC poles-and-zeros file,
// and the import runs again.

#include <string>
#include <vector>

#include "core/status.hpp"
#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class MainFrame;

class ForeignFormatCommands final : public CommandFamily {
public:
    ForeignFormatCommands(MainFrame& frame, Workstation& workstation);

    // Registers the handlers.
    void install();

    void import_files();  // 33300: asks for the files
    // Imports the files (and the files of folders), tells what was not
    // imported, and shows the imported channels.
    void import_paths(const std::vector<std::string>& paths);

    // Stores the stations, channels and responses of a StationXML or SAC
    // poles-and-zeros file (by its content); false, with the message shown,
    // when nothing was stored.
    bool add_metadata(const std::string& path);

    void save_mseed();  // 33301: asks for the folder
    // Writes the loaded blocks of every active pane to "STA.CHAN.YYYYMMDD_hhmmss.mseed"
    // in `folder` (the time of its first sample): each gap-free block a run.
    // Gives the files written; a failure names the pane and writes no more.
    Status save_active_panes(const std::string& folder, std::vector<std::string>& written);

private:
    // Asks whether to add the channels an import left out from a metadata
    // file, and adds them; true when they were added.
    bool offer_metadata(const std::vector<std::string>& missing);

    MainFrame& frame_;
    Workstation& ws_;
};

}  // namespace kro
