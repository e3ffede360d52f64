#pragma once
// The data area: selection of stations and channels, the file list,
// networks, channel lists, the disk loop, catalogues, new events and the
// foreign formats (MiniSEED, SAC, station metadata).

namespace kro {

class MainFrame;

// Registers the data commands with the frame (nothing without a workstation).
void register_data_commands(MainFrame& frame);

}  // namespace kro
