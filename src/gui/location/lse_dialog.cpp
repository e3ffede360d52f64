/*
 * Runs an external locator from a dialog. On Start it checks the earthquake number and the folder
 * and stores the folder in the ini file. It then writes the arrival, origin and configuration
 * texts built from the workstation's event into that folder, runs the program found there and
 * shows its combined output. The folder field is preset from the ini and the number from the
 * event's orid. A run blocks the GUI thread until the process ends or time_limit_ms_ passes, after
 * which the process is killed. Errors go through the workstation's messenger, and the dialog stays
 * open between runs.
 */
#include "gui/location/lse_dialog.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <ctime>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/config.hpp"
#include "core/messenger.hpp"
#include "display/workstation.hpp"
#include "exchange/outside_locators.hpp"

namespace kro {

namespace {

// Only this many bytes of the program's output are read and shown.
constexpr int kMostOutputBytes = 32000;
// Limits the typed length; from_chars still rejects values that do not fit in a long.
constexpr int kLongestNumberText = 30;

QString qt(const std::string& s) { return QString::fromStdString(s); }

// The local wall-clock time as an epoch time, for the lddate columns.
EpochTime local_wall_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills in local broken-down time; tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets below.
    localtime_r(&now, &local);
    return calendar_to_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
}

}  // namespace

LseDialog::LseDialog(Workstation& workstation, QWidget* parent) : QDialog(parent), ws_(workstation) {
    setWindowTitle("Start LSE");
    folder_ = new QLineEdit(qt(ini_text(ws_.context.ini, "LSE", "DIR")), this);
    auto* browse = new QPushButton("...", this);
    browse->setFixedWidth(30);
    // A zero or negative orid shows as 0.
    number_ = new QLineEdit(QString::number(ws_.event.orid > 0 ? ws_.event.orid : 0), this);
    number_->setMaxLength(kLongestNumberText);
    output_ = new QPlainTextEdit(this);
    output_->setReadOnly(true);
    output_->setMinimumSize(520, 220);
    auto* start_button = new QPushButton("Start", this);
    auto* exit_button = new QPushButton("Exit", this);

    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(folder_);
    folder_row->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow("Catalogue LSE", folder_row);
    form->addRow("Number of the earthquake", number_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_button);
    buttons->addWidget(exit_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(output_);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { choose_folder(); });
    connect(start_button, &QPushButton::clicked, this, [this] { start(); });
    connect(exit_button, &QPushButton::clicked, this, &QDialog::reject);
}

void LseDialog::choose_folder() {
    // DontUseNativeDialog selects Qt's own folder picker. A cancelled choice returns an empty
    // string, which leaves the current text as it is.
    const QString chosen = QFileDialog::getExistingDirectory(this, "Select catalogue", folder_->text(),
                                                             QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

bool LseDialog::start() {
    Messenger& messenger = *ws_.context.messenger;
    const std::string number_text = number_->text().trimmed().toStdString();
    long number = 0;
    // from_chars must consume the whole trimmed text, so "12a" and "+5" fail. "-3" parses but is
    // then rejected by number < 0.
    const auto [end, error] = std::from_chars(number_text.data(), number_text.data() + number_text.size(), number);
    if (number_text.empty() || error != std::errc() || end != number_text.data() + number_text.size() || number < 0) {
        messenger.error("The number of the earthquake must be a whole number of 0 or more");
        return false;
    }
    std::string folder = folder_->text().trimmed().toStdString();
    // A trailing backslash (the folder as typed elsewhere) names the same folder.
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    // The loop stops at one character, so a lone "/" stays the root; only blank input is empty
    // here.
    if (folder.empty()) {
        messenger.error("Enter the folder of LSE");
        return false;
    }
    // A failed ini write is reported but does not stop the run.
    if (Status s = ws_.context.ini.write("LSE", "DIR", folder); !s) messenger.error(s.message());

    const std::filesystem::path base(folder);
    // The texts are built once, stamped with the local wall-clock time.
    const LseFiles files = lse_files(ws_.event, ws_.stations, ws_.travel_times.names, local_wall_clock());
    const std::pair<std::string, const std::string*> outputs[] = {
        {lse_arrival_file_name(number), &files.arrivals},
        {lse_origin_file_name(number), &files.origin},
        {kLseConfigurationFileName, &files.configuration},
    };
    // A file that cannot be written is reported in a message box; the loop goes on with the other
    // files and the run still proceeds.
    for (const auto& [name, text] : outputs) {
        const std::string path = (base / name).string();
        if (Status s = write_file_atomically(path, *text); !s)
            messenger.message_box("Error openning file:" + path + "\n" + s.message(), kStandardCaption,
                                  MessageIcon::Error, MessageButtons::Ok);
    }

    const std::filesystem::path program = base / kLseProgramName;
    std::error_code ec;
    // The error_code overload turns a filesystem error into false instead of throwing, so the
    // program then counts as absent.
    if (!std::filesystem::is_regular_file(program, ec)) {
        messenger.error("LSE is not installed: there is no program " + program.string() +
                        ". The files for it were written; start LSE there yourself.");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(qt(folder));
    // Merging stderr into stdout lets a single read collect both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    // lse_arguments receives the trimmed text, not the parsed long.
    for (const std::string& a : lse_arguments(number_text)) arguments << qt(a);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process.start(qt(program.string()), arguments);
    // Both waits block the GUI thread; waitForStarted uses Qt's default 30000 ms timeout.
    const bool started = process.waitForStarted();
    bool finished = started && process.waitForFinished(time_limit_ms_);
    // The cursor is restored before any message so that message boxes show the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!started) {
        messenger.error("LSE could not be started (" + program.string() + "): " + process.errorString().toStdString());
        return false;
    }
    // Read after the wait, so output printed before a timeout is still shown.
    QString printed = QString::fromLocal8Bit(process.read(kMostOutputBytes));
    if (!finished) {
        // Killing and briefly waiting ends the process before the QProcess on the stack is
        // destroyed.
        process.kill();
        process.waitForFinished(1000);
        // The limit is shown in whole seconds: the default 60000 ms shows as 60 s.
        printed += QString("\n[LSE did not finish within %1 s and was stopped]").arg(time_limit_ms_ / 1000);
    }
    if (!printed.isEmpty()) output_->setPlainText(printed);
    // A timeout also returns false, even though the files were written.
    return finished;
}

}  // namespace kro
