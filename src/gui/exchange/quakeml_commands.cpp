/*
 * QuakeML export command of the phase list. export_event builds the document text for the
 * workstation's current event first, then asks for a file through choose_file_ (by default
 * ask_file), writes it, and reports counts from the QuakeMlReport. Any failure is shown in a
 * message box under the "Export QuakeML" caption, and the method returns false.
 */
#include "gui/exchange/quakeml_commands.hpp"

#include <QFileDialog>

#include "core/messenger.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "exchange/quakeml.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

constexpr const char* kCaption = "Export QuakeML";

}  // namespace

QuakeMlCommands::QuakeMlCommands(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent)
    : ws_(workstation), dispatcher_(dispatcher), parent_(parent) {
    choose_file_ = [this](const std::string& proposed) { return ask_file(proposed); };
}

void QuakeMlCommands::install() {
    dispatcher_.register_handler(Receiver::PhaseList, kExportQuakeMlCommand, [this] { export_event(); });
}

bool QuakeMlCommands::export_event() {
    Messenger& messenger = *ws_.context.messenger;
    std::string text;
    QuakeMlReport report;
    // The whole text is built with default options before any file is asked for, so a failed build
    // never opens the dialog.
    const Status built = quakeml_text(ws_.event, ws_.stations, ws_.travel_times.names, origin_errors_of(ws_.event),
                                      QuakeMlOptions{}, text, &report);
    if (!built) {
        messenger.message_box("The event was not exported: " + built.message(), kCaption, MessageIcon::Error,
                              MessageButtons::Ok);
        return false;
    }
    const auto path = choose_file_(event_key(ws_.event.event_id) + ".xml");
    // A cancelled choice returns false with no message.
    if (!path) return false;
    if (Status s = write_quakeml_file(*path, text); !s) {
        messenger.message_box(s.message(), kCaption, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    // With 3 picks, an origin with 5 arrivals, 2 station magnitudes and 1 magnitude, this reads
    // "... 3 pick(s), the origin with 5 arrival(s), 2 station magnitude(s), 1 magnitude(s)." Each
    // report note is then added on its own line ending in a period.
    std::string summary = "The event " + event_key(ws_.event.event_id) + " was written to " + *path + ": " +
                          std::to_string(report.picks) + " pick(s), " +
                          (report.origin ? "the origin with " + std::to_string(report.arrivals) + " arrival(s), "
                                         : std::string("no origin, ")) +
                          std::to_string(report.station_magnitudes) + " station magnitude(s), " +
                          std::to_string(report.magnitudes) + " magnitude(s).";
    for (const std::string& note : report.notes) summary += "\n" + note + ".";
    messenger.message_box(summary, kCaption, MessageIcon::Information, MessageButtons::Ok);
    return true;
}

std::optional<std::string> QuakeMlCommands::ask_file(const std::string& proposed) {
    QFileDialog dialog(parent_, "Export QuakeML", QString::fromStdString(ws_.context.settings.out_folder),
                       "QuakeML (*.xml *.qml);;All files (*.*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The default suffix adds ".xml" to a name typed without one. The dialog starts in the output
    // folder with the proposed name filled in.
    dialog.setDefaultSuffix("xml");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QString::fromStdString(proposed));
    // Cancelling or an empty selection gives nothing. Otherwise the first selected file is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace kro
