/*
 * Provides two commands on the main frame's dispatcher: importing MiniSEED or SAC files, and
 * writing the data of the active panes as MiniSEED. An import runs import_waveform_files under a
 * progress dialog. If it found channels the station table lacks and was neither cancelled nor
 * stopped by an error, offer_metadata asks for a StationXML or SAC poles-and-zeros file; after
 * add_metadata stores it, the stations are reloaded and the whole import runs once more. A report
 * of what was left out, a status line and the inventory of imported channels follow. Saving
 * encodes each active pane's blocks into one byte string and writes one file per pane atomically,
 * stopping at the first failure.
 */
#include "gui/data/foreign_format_commands.hpp"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "core/printf_text.hpp"
#include "data/mseed_file.hpp"
#include "data/path_names.hpp"
#include "data/waveform_import.hpp"
#include "db/odbc.hpp"
#include "exchange/station_metadata.hpp"
#include "gui/data/data_commands.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/waveform/trace_pane.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "gui/widgets/progress_dialog.hpp"

namespace kro {

namespace {

// Caps how many names a message lists; with 13 names, 10 are listed, followed by "and 3 more".
constexpr std::size_t kNamesListed = 10;

// What an import left out, for the user; empty when it left out nothing.
std::string import_report(const WaveformImportResult& result) {
    std::string text;
    // Each non-empty list adds its own section, separated from earlier ones by a blank line; empty
    // lists add nothing, so an import that left out nothing gives "".
    const auto list = [&text](const std::string& title, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        text += (text.empty() ? "" : "\n\n") + title;
        for (std::size_t i = 0; i < lines.size() && i < kNamesListed; ++i) text += "\n" + lines[i];
        if (lines.size() > kNamesListed) text += "\nand " + std::to_string(lines.size() - kNamesListed) + " more";
    };
    list("Files not imported:", result.refused);
    list("Damaged records (the rest of each file was imported):", result.warnings);
    list("Channels the station table does not hold (not imported; add them to the station table first):",
         result.not_in_table);
    return text;
}

// Fields are zero-padded, and seconds are truncated to an int; station ABC with channel BHZ gives
// "ABC.BHZ.", then an eight-digit date, "_", a six-digit time and ".mseed".
std::string file_name(const std::string& sta, const std::string& chan, EpochTime start) {
    const CalendarTime c = calendar_of(start);
    return sta + "." + chan + "." +
           printf_text("%04d%02d%02d_%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                       static_cast<int>(c.seconds)) +
           ".mseed";
}

}  // namespace

ForeignFormatCommands::ForeignFormatCommands(MainFrame& frame, Workstation& workstation)
    : frame_(frame), ws_(workstation) {}

void ForeignFormatCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    // The handlers answer to command numbers 33300 and 33301 sent to the waveform receiver.
    d.register_handler(Receiver::Waveform, 33300, [this] { import_files(); });
    d.register_handler(Receiver::Waveform, 33301, [this] { save_mseed(); });
}

void ForeignFormatCommands::import_files() {
    const QStringList files = QFileDialog::getOpenFileNames(
        &frame_, "Select MiniSEED or SAC files", QString::fromStdString(ws_.context.settings.css_data_path),
        "MiniSEED and SAC files (*.mseed *.miniseed *.msd *.seed *.sac *.SAC);;All files (*)");
    // A cancelled file dialog returns no names, and nothing is imported.
    if (files.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(f.toStdString());
    import_paths(paths);
}

void ForeignFormatCommands::import_paths(const std::vector<std::string>& paths) {
    Messenger& messenger = *ws_.context.messenger;
    // The lambda captures by reference, so the second run sees the reloaded ws_.stations; each run
    // gets its own progress dialog, destroyed when the run returns.
    auto import = [&] {
        ProgressDialog progress(&frame_, "Importing files");
        return import_waveform_files(paths, ws_.stations, ws_.context.settings.data_folder, ws_.database.main(),
                                     messenger, &progress);
    };
    WaveformImportResult result = import();
    // The second run's result replaces the first, so the report and status line describe only the
    // second run.
    if (!result.not_in_table.empty() && !result.stopped_by_error && !result.cancelled &&
        offer_metadata(result.not_in_table)) {
        ws_.reload_stations(current_time());
        result = import();
    }
    if (const std::string report = import_report(result); !report.empty()) messenger.warning(report);
    // The prefix marks a cancelled import; the counts are the files read and the traces stored.
    messenger.status_text((result.cancelled ? "Import stopped: " : "") + std::to_string(result.files_read) +
                          " file(s) imported, " + std::to_string(result.files_written) + " trace(s) stored");
    // The inventory is shown only when the frame holds a DataCommands family.
    if (auto* data = frame_.family<DataCommands>()) data->show_inventory(result.inventory);
}

bool ForeignFormatCommands::offer_metadata(const std::vector<std::string>& missing) {
    Messenger& messenger = *ws_.context.messenger;
    std::string question = "The station table holds no station or channel for";
    // Uses the same ten-name cap as import_report.
    for (std::size_t i = 0; i < missing.size() && i < kNamesListed; ++i) question += "\n" + missing[i];
    if (missing.size() > kNamesListed) question += "\nand " + std::to_string(missing.size() - kNamesListed) + " more";
    question += "\n\nAdd them from a StationXML or SAC poles-and-zeros file (coordinates and response)?";
    // Any answer other than Yes counts as a refusal, and the import is not repeated.
    if (messenger.message_box(question, kStandardCaption, MessageIcon::Question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return false;
    const QString file = QFileDialog::getOpenFileName(&frame_, "Select a StationXML or SAC poles-and-zeros file", {},
                                                      "Station metadata (*.xml *.sacpz *.pz);;All files (*)");
    if (file.isEmpty()) return false;
    return add_metadata(file.toStdString());
}

bool ForeignFormatCommands::add_metadata(const std::string& path) {
    Messenger& messenger = *ws_.context.messenger;
    std::string text;
    std::vector<ChannelMetadata> channels;
    Status s = read_whole_file(path, text);
    if (s) {
        // The format is chosen from the content: the text is XML when its first non-blank
        // character is '<'. Leading spaces followed by "<?xml" give XML, while a file whose first
        // '<' comes after other text is parsed as SAC poles-and-zeros.
        const bool xml = text.find('<') != std::string::npos && text.find('<') == text.find_first_not_of(" \t\r\n");
        s = xml ? parse_stationxml(text, channels) : parse_sacpz(text, channels);
    }
    MetadataStoreReport report;
    try {
        // A DbError thrown while storing becomes a failed Status, so it is reported the same way
        // as a read or parse failure.
        if (s) s = store_channel_metadata(channels, ws_.database.main(), report);
    } catch (const DbError& e) {
        s = Status::failure(e.what());
    }
    // Read, parse and store failures all end here, with the path in front of the message.
    if (!s) {
        messenger.error(path + ": " + s.message() + "\nNothing was added to the station table");
        return false;
    }
    return true;
}

void ForeignFormatCommands::save_mseed() {
    Messenger& messenger = *ws_.context.messenger;
    // Active panes are checked before asking for a folder, so the user is never asked for a folder
    // that would go unused.
    if (frame_.waveforms().command_targets().empty()) {
        messenger.warning("No pane is active: activate the panes to save (click their title strips)");
        return;
    }
    const QString folder = QFileDialog::getExistingDirectory(&frame_, "Folder for the MiniSEED files",
                                                             QString::fromStdString(ws_.context.settings.data_folder),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    std::vector<std::string> written;
    // Files written before the failure stay on disk, and only their count is reported.
    if (Status saved = save_active_panes(folder.toStdString(), written); !saved) {
        messenger.error(saved.message() + "\n" + std::to_string(written.size()) + " file(s) were written before it");
        return;
    }
    messenger.information(std::to_string(written.size()) + " MiniSEED file(s) written to " + folder.toStdString());
}

Status ForeignFormatCommands::save_active_panes(const std::string& folder, std::vector<std::string>& written) {
    for (const TracePane* pane : frame_.waveforms().command_targets()) {
        const ChannelDescription& c = pane->channel();
        const KRODataBlockArray blocks = pane->view_data();
        // A pane with no loaded blocks is skipped and gives no file.
        if (blocks.count() == 0) continue;
        std::string bytes;
        // Every block is passed to write_mseed with the same byte string, so the pane's single
        // file holds one run per block.
        for (std::size_t b = 0; b < blocks.count(); ++b) {
            WaveformSegment run;
            run.station = c.sta;
            run.channel = c.chan;
            run.start = blocks.block(b).start;
            run.sps = blocks.block(b).sps;
            run.samples = blocks.block(b).samples;
            if (Status s = write_mseed(run, bytes); !s) return Status::failure(c.sta + " " + c.chan + ": " + s.message());
        }
        // The file takes its name from the start of the first block.
        const std::string name = file_name(c.sta, c.chan, blocks.block(0).start);
        // A station or channel that makes the name not plain stops the whole save, and no file is
        // written for this pane.
        if (!is_plain_name(name)) return Status::failure(quoted_name(name) + " cannot be a file name");
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::error_code ec;
        // With an error code, exists returns false on failure, so a path that cannot be checked is
        // treated as new; an existing file that cannot be read is never written over.
        if (std::filesystem::exists(path, ec))
            if (Status readable = check_readable_file(path, std::size_t{1} << 40); !readable)
                return Status::failure(path + " exists but cannot be read; it is not written over");
        // FolderPolicy::kMustExist means the chosen folder is not created.
        if (Status s = write_file_atomically(path, bytes, FolderPolicy::kMustExist); !s) return s;
        written.push_back(path);
    }
    // An empty Status means success.
    return {};
}

}  // namespace kro
