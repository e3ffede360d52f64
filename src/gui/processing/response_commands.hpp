#pragma once
// The instrument-response commands of the waveform window: conversion of
// the active panes to ground motion or to the record of a standard
// instrument (by poles and zeros or by AFR), and the measurement of
// amplitude and period on the main pane with its conversion to ground
// amplitude and the measurement dialog, whose result goes into the
// channel's pick.

#include <optional>
#include <string>

#include "display/workstation.hpp"
#include "dsp/simulate.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/waveform/trace_pane.hpp"

namespace kro {

class MainFrame;

// Conversion commands of the menus and the code each runs.
struct ConversionCommand {
    int id;
    int code;
};
inline constexpr ConversionCommand kConversionCommands[] = {
    {33137, 1000}, {33139, 1001}, {33142, 1002}, {33138, 1003}, {33140, 1004}, {33141, 1005},
    {33171, 1011}, {33175, 1012}, {33173, 1013}, {33172, 1014}, {33176, 1015}, {33174, 1016}, {33188, 1018}};

class ResponseCommands : public CommandFamily {
public:
    ResponseCommands(MainFrame& frame, Workstation& workstation);
    ResponseCommands(const ResponseCommands&) = delete;
    ResponseCommands& operator=(const ResponseCommands&) = delete;

    // Registers the command handlers and the window's conversion hook.
    void install();

    // Runs conversion `code` on every active pane: the responses are
    // fetched pane by pane (with their messages), the conversions computed
    // together, and each result becomes its pane's processed trace.
    void convert(int code);
    // Measures amplitude and period on the main pane and hands the ground
    // amplitude to the measurement dialog (by calib and calper, or by AFR).
    void measure(bool by_calib);

private:
    ConversionSources sources_of(const TracePane& pane) const;
    std::string afr_file_of(const ChannelDescription& channel) const;
    void open_measurement_dialog(TracePane& pane, double amplitude, double period, double response, EpochTime t1);
    std::string program_folder() const;

    MainFrame& frame_;
    Workstation& ws_;
};

}  // namespace kro
