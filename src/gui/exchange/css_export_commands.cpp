/*
 * Registers three command handlers with the frame's dispatcher, each a dialog step followed by a
 * *_to step that does the work and reports. save_waveforms_to joins each active pane's blocks into
 * gap-free segments in parallel, names them by station and channel, and writes them in the
 * configured format. write_event_files_to writes the current event; export_event_files_to exports
 * a time range from the main database. The commands are reachable through the dispatcher only
 * after install().
 */
#include "gui/exchange/css_export_commands.hpp"

#include <QFileDialog>

#include <ctime>
#include <memory>
#include <vector>

#include "core/parallel_for.hpp"
#include "exchange/css_flat_files.hpp"
#include "exchange/css_result_export.hpp"
#include "exchange/wfdisc_segments.hpp"
#include "exchange/wfdisc_writer.hpp"
#include "gui/exchange/css_export_dialogs.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

namespace {

constexpr int kSaveWaveforms = 33167;
constexpr int kWriteEventFiles = 33153;
constexpr int kExportEventFiles = 33181;

// The workstation's local clock read as calendar values.
EpochTime local_calendar_time(std::time_t t, bool month_start) {
    // The broken-down local time fields are fed to calendar_to_time as calendar values. With
    // month_start, a clock reading of 14:30 on the 17th gives 00:00 on the 1st of that month.
    std::tm local{};
    localtime_r(&t, &local);
    if (month_start) return calendar_to_time(local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0.0);
    return calendar_to_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
}

}  // namespace

CssExportCommands::CssExportCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {}

void CssExportCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, kSaveWaveforms, [this] { save_waveforms(); });
    d.register_handler(Receiver::PhaseList, kWriteEventFiles, [this] { write_event_files(); });
    d.register_handler(Receiver::PhaseList, kExportEventFiles, [this] { export_event_files(); });
}

void CssExportCommands::save_waveforms() {
    // With no active panes the command ends silently, without the file dialog.
    if (frame_.waveforms().command_targets().empty()) return;
    const QString path =
        QFileDialog::getSaveFileName(&frame_, "Select .wfdisc file name",
                                     QString::fromStdString(ws_.context.settings.css_out_folder),
                                     "wfdisc files (*.wfdisc)");
    // Cancelling the file dialog gives an empty path and ends the command.
    if (path.isEmpty()) return;
    save_waveforms_to(path.toStdString());
}

Status CssExportCommands::save_waveforms_to(const std::string& wfdisc_path) {
    const std::vector<TracePane*> panes = frame_.waveforms().command_targets();
    if (panes.empty()) return Status::failure("No pane is active");
    // A setting value with no matching sample format is refused before any pane data is read.
    const auto format = wfdisc_sample_format(ws_.context.settings.css_out_format);
    if (!format) {
        const std::string text = std::string(kWfdiscWriteError) + ": the sample format " +
                                 std::to_string(ws_.context.settings.css_out_format) +
                                 " of the settings is none of i4 (0), f4 (1), s4 (2)";
        messenger().message_box(text, kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        return Status::failure(text);
    }
    // Each pane's blocks over its span joined into segments, off the GUI
    // thread: the workers read only the blocks, which nothing changes
    // meanwhile.
    std::vector<KRODataBlockArray> segments(panes.size());
    // Each worker writes only its own element of segments, so no locking is needed. The names are
    // set afterwards on this thread.
    parallel_for(panes.size(), [&](std::size_t i) { segments[i] = gap_free_segments(panes[i]->view_data()); });
    for (std::size_t i = 0; i < panes.size(); ++i)
        segments[i].set_names(panes[i]->channel().sta, panes[i]->channel().chan);
    XKRODataBlockArrays arrays;
    // Panes with no segments are skipped. The arrays borrow the segments, so segments must outlive
    // the write below.
    for (KRODataBlockArray& array : segments)
        if (array.count() > 0) arrays.append_borrowed(array);
    // When every pane is empty, nothing is written and the failure is shown.
    if (arrays.count() == 0) {
        const std::string text = std::string(kWfdiscWriteError) + ": the active panes hold no data";
        messenger().message_box(text, kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        return Status::failure(text);
    }
    const WfdiscWriteResult written = write_wfdisc(wfdisc_path, arrays, *format);
    if (!written.status) {
        messenger().message_box(written.status.message(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        return written.status;
    }
    // Success is reported only in the status text, not in a message box.
    messenger().status_text("Saved " + std::to_string(written.segments) + " segment(s) to " + wfdisc_path);
    return {};
}

void CssExportCommands::write_event_files() {
    CssEventFilesDialog dialog(ws_.event.orid, QString::fromStdString(ws_.context.settings.out_folder), &frame_);
    if (dialog.exec() != QDialog::Accepted) return;
    write_event_files_to(dialog.identifier(), dialog.folder().toStdString());
}

Status CssExportCommands::write_event_files_to(int identifier, const std::string& folder) {
    CssResultSet set;
    add_current_event(set, ws_.event, identifier, ws_.stations, ws_.travel_times.names, css_load_date(local_now()));
    // The file base name uses 1 for any identifier below 1, e.g. 0 gives "1", while the records
    // are built with the identifier as given.
    const Status written = write_css_result_files(folder, std::to_string(identifier < 1 ? 1 : identifier), set);
    if (!written) messenger().message_box(written.message(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    return written;
}

void CssExportCommands::export_event_files() {
    // Both defaults come from the same clock reading: the range starts at the beginning of the
    // current month and ends now.
    const std::time_t now = std::time(nullptr);
    CssExportRangeDialog dialog(QString::fromStdString(ws_.context.settings.out_folder),
                                local_calendar_time(now, true), local_calendar_time(now, false), messenger(),
                                &frame_);
    if (dialog.exec() != QDialog::Accepted) return;
    export_event_files_to(dialog.from(), dialog.to(), dialog.folder().toStdString());
}

Status CssExportCommands::export_event_files_to(EpochTime from, EpochTime to, const std::string& folder) {
    // Without a main database connection, the failure is shown and returned before any query.
    if (!ws_.database.main_connected()) {
        const Status s = Status::failure("The main database is not connected");
        messenger().message_box(s.message(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        return s;
    }
    const Status written = export_range_css_files(ws_.database, ws_.stations, ws_.travel_times.names, from, to, folder,
                                                  css_load_date(local_now()));
    if (!written) {
        messenger().message_box(written.message(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        return written;
    }
    // Success gets a message box with no caption and no icon, unlike the failures.
    messenger().message_box("Files successfully saved", "", MessageIcon::None, MessageButtons::Ok);
    return {};
}

}  // namespace kro
