#pragma once
// The exchange area: the CSS 3.0 export and its output settings, the
// event list and the HTML report, QuakeML export and import.

namespace kro {

class MainFrame;

// Adds the CSS output settings page and, with a workstation, registers the
// event list, report, QuakeML and CSS 3.0 export commands.
void register_exchange_commands(MainFrame& frame);

}  // namespace kro
