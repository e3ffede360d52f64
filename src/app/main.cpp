// kro: the seismic data processing workstation.

#include <QApplication>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/build_main_frame.hpp"
#include "app/screenshot.hpp"
#include "app/splash.hpp"
#include "core/app_context.hpp"
#include "core/config.hpp"
#include "core/heap_tuning.hpp"
#include "core/single_instance.hpp"
#include "data/file_list.hpp"
#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/widgets/qt_messenger.hpp"

namespace {

void print_usage() {
    std::cout << "usage: kro [KEY=VALUE ...] [--no-splash] [--demo] [--channel-list NAME]\n"
                 "           [--event ID] [--phases FILE.arr]\n"
                 "           [--screenshot FILE [--after-ms N] [--command ID ...]]\n"
                 "  KEY=VALUE       ODBC=, USER=, PASSWORD=, ODBC_CSS=, USER_CSS=, PASSWORD_CSS=, DATA=\n"
                 "  --demo          show six synthetic channels of a local event instead of the databases\n"
                 "  --channel-list  load the saved channel list NAME at start (\"Load list of channels\")\n"
                 "  --event         open the event ID: its picks and hypocentre from the main database\n"
                 "  --phases        the picks of this phase file when the event has none saved\n"
                 "  --screenshot    run the commands, write a PNG of the main window, exit\n";
}

// Takes "OPTION VALUE" out of `args`; false when VALUE is missing.
bool take_option(std::vector<std::string>& args, const std::string& option, std::string& name) {
    // Only the first occurrence is taken, and it is erased together with its value. A later repeat
    // stays in args and reaches the configuration. For example, {"--event", "42", "A=1"} gives
    // "42" and leaves {"A=1"}.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != option) continue;
        if (i + 1 >= args.size()) return false;
        name = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    // An absent option is not an error: the name keeps its prior value, which here is empty.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kro::keep_sample_buffers_on_heap();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help wins wherever it appears, before any other option is checked.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            print_usage();
            return 0;
        }
    kro::ScreenshotRequest shot;
    bool screenshot = false;
    std::string error;
    // Usage errors end with status 2 after the usage text, while help ends with 0.
    if (!kro::take_screenshot_options(args, shot, screenshot, error)) {
        std::cerr << "kro: " << error << "\n";
        print_usage();
        return 2;
    }
    std::string channel_list, event_id, phase_file;
    if (!take_option(args, "--channel-list", channel_list)) {
        std::cerr << "kro: --channel-list needs the name of a saved channel list\n";
        print_usage();
        return 2;
    }
    if (!take_option(args, "--event", event_id) || !take_option(args, "--phases", phase_file)) {
        std::cerr << "kro: --event needs an event identifier and --phases a phase file\n";
        print_usage();
        return 2;
    }
    bool demo = false;
    // Every "--demo" is removed, and the predicate sets demo as a side effect of matching.
    std::erase_if(args, [&](const std::string& a) { return a == "--demo" ? (demo = true) : false; });

    // Only one copy runs per user; a second start ends silently.
    const auto lock = kro::SingleInstanceLock::try_acquire(kro::SingleInstanceLock::default_path());
    // A second start leaves before QApplication is built. The lock is held for the rest of main.
    if (!lock) return 0;

    QApplication app(argc, argv);
    // Set after QApplication is constructed, because Qt on Unix sets the locale from the
    // environment when it starts, which could give a decimal comma.
    std::setlocale(LC_NUMERIC, "C");  // numbers with a decimal point

    kro::QtMessenger messenger;
    messenger.set_unattended(screenshot);
    kro::AppContext ctx(messenger);
    // The options taken above are gone from args, so the configuration sees only the program name
    // and what is left, such as KEY=VALUE.
    std::vector<std::string> command_line = {argv[0]};
    command_line.insert(command_line.end(), args.begin(), args.end());
    kro::load_configuration(ctx, command_line, kro::running_executable_path(argv[0]));
    // A screenshot run turns the splash off whatever the configuration says.
    if (screenshot) ctx.settings.show_splash = false;

    // The travel-time tables when their folder exists; the folder mapping
    // came with the configuration.
    kro::Workstation workstation(ctx);
    workstation.load_travel_time_tables();

    std::unique_ptr<kro::Splash> splash;
    if (ctx.settings.show_splash) splash = std::make_unique<kro::Splash>(ctx.settings.program_folder);

    // The databases, the station groups and the station table with its
    // empty selection matrix, unless the synthetic channels are shown.
    if (!demo) workstation.open_data(kro::current_time());

    // In demo mode the frame gets no workstation, though the workstation still exists and has
    // loaded its tables.
    const auto frame_owner = kro::build_main_frame(ctx, messenger, demo ? nullptr : &workstation);
    kro::MainFrame& frame = *frame_owner;
    const kro::EpochTime event_time = 1296474910.0;
    kro::SyntheticChannelSource synthetic(event_time - 60.0, 600.0, event_time);
    if (demo) {
        frame.waveforms().set_channel_source(&synthetic);
        frame.waveforms().set_catalogue(kro::SyntheticChannelSource::demo_channels());
    }
    frame.resize(1600, 1000);
    // The size set just before is the one the window takes when it is no longer maximized.
    frame.showMaximized();
    if (demo) {
        // The selection pair holds the event time minus 10 s and 60.
        frame.waveforms().set_selection(kro::SyntheticChannelSource::demo_channels(), {event_time - 10.0, 60.0});
        frame.run_command(kro::Receiver::Waveform, 32771);
    }
    // A name that is not among the saved profiles only gives a warning, and start-up goes on
    // without a list.
    if (!channel_list.empty()) {
        const auto names = kro::profile_names(ctx.user_settings);
        if (std::find(names.begin(), names.end(), channel_list) == names.end())
            messenger.warning("There is no saved channel list named \"" + channel_list + "\"");
        else
            frame.waveforms().load_channel_list(kro::profile_key(channel_list));
    }
    // An event is opened only outside demo mode, and when an identifier, a phase file or both were
    // given.
    if (!demo && (!event_id.empty() || !phase_file.empty())) workstation.open_event(event_id, phase_file);
    // The screenshot is only scheduled here. It happens inside the event loop that exec starts.
    if (screenshot) kro::schedule_screenshot(frame, shot);
    return app.exec();
}
