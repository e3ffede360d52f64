#pragma once
// The location area: locating the event (the locators, outside locators,
// LSE), magnitudes and energy classes, the travel-time calculator and
// diagram, the distance tools and predicted phases, and the phase sets of
// the travel-time tables.

namespace kro {

class MainFrame;

// Adds the "Phase sets" settings page and, with a workstation, registers
// the location, LSE, travel-time, distance-tool and magnitude commands.
void register_location_commands(MainFrame& frame);

}  // namespace kro
