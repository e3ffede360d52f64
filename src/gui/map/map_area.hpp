#pragma once
// The map area: the map child window, its painter and its commands.

namespace kro {

class MainFrame;

// Puts the map window into its place in the frame and registers its
// commands (nothing without a workstation).
void register_map_commands(MainFrame& frame);

}  // namespace kro
