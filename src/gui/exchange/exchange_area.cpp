#include "gui/exchange/exchange_area.hpp"

#include <memory>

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
        sheet.add_page(css_output, [css_output] { css_output->apply(); });
    });
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto event_reports = std::make_unique<EventReportCommands>(frame, *ws, frame.messenger());
    event_reports->install();
    frame.adopt(std::move(event_reports));
    auto quakeml = std::make_unique<QuakeMlCommands>(*ws, frame.dispatcher(), &frame);
    quakeml->install();
    frame.adopt(std::move(quakeml));
    auto css_export = std::make_unique<CssExportCommands>(frame, *ws);
    css_export->install();
    frame.adopt(std::move(css_export));
}

}  // namespace kro
