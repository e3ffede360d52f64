/*
 * Adds the CSS output settings page to every settings sheet the frame builds. When a workstation
 * exists, it also installs the event report, QuakeML and CSS export command families.
 */
#include "gui/exchange/exchange_area.hpp"

#include "gui/exchange/css_export_commands.hpp"
#include "gui/exchange/css_output_page.hpp"
#include "gui/exchange/event_report_commands.hpp"
#include "gui/exchange/quakeml_commands.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/widgets/settings_sheet.hpp"

namespace kro {

void register_exchange_commands(MainFrame& frame) {
    frame.add_settings_pages([&frame](SettingsSheet& sheet) {
        auto* css_output = new CssOutputPage(frame.context());
        // The sheet calls apply() for the page on commit.
        sheet.add_page(css_output, [css_output] { css_output->apply(); });
    });
    Workstation* ws = frame.workstation();
    // Without a workstation, only the settings page is added.
    if (!ws) return;
    frame.install_family<EventReportCommands>(frame, *ws, frame.messenger());
    frame.install_family<QuakeMlCommands>(*ws, frame.dispatcher(), &frame);
    frame.install_family<CssExportCommands>(frame, *ws);
}

}  // namespace kro
