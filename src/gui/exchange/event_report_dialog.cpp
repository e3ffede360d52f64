/*
 * Report dialog. The fields start from `now`, and "Display" checks both fields, builds an
 * EventReportRequest, reads the events, and fills the fixed-pitch preview. It then writes an HTML
 * page into page_folder_ and hands the path to open_page_. page_path_ holds the last page written
 * and is cleared at the start of every write, so a failed write leaves it empty. "Print out" and
 * "Copy" work only on the preview text.
 */
#include "gui/exchange/event_report_dialog.hpp"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/masked_fields.hpp"
#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "db/database.hpp"
#include "exchange/event_report.hpp"

namespace kro {

namespace {

QString qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

EventReportDialog::EventReportDialog(Database& db, Messenger& messenger, std::string page_folder, EpochTime now,
                                     std::function<void(const std::string&)> open_page, QWidget* parent)
    : QDialog(parent),
      db_(db),
      messenger_(messenger),
      page_folder_(std::move(page_folder)),
      open_page_(std::move(open_page)) {
    setWindowTitle("Report");
    setObjectName("CEventReport");

    preview_ = new QTextEdit(this);
    preview_->setObjectName("preview");
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QTextEdit::NoWrap);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview_->setMinimumSize(640, 320);

    from_ = make_date_time_edit(this);
    from_->setObjectName("from");
    to_ = make_date_time_edit(this);
    to_->setObjectName("to");
    // "from" starts at the start of the month holding `now`: day 17 at 14:25:31 becomes day 1 at
    // 00:00:00 of the same month and year, while "to" keeps `now` unchanged.
    CalendarTime start = calendar_of(now);
    const CalendarTime end = start;
    start.day = 1;
    start.hour = start.minute = 0;
    start.seconds = 0.0f;
    from_->set_field_text(qt(format_date_time_edit(start)));
    to_->set_field_text(qt(format_date_time_edit(end)));
    picks_ = new QCheckBox("Output list of phases", this);
    ascending_ = new QCheckBox("Sort in ascending", this);

    auto* fields = new QFormLayout;
    fields->addRow("from", from_);
    fields->addRow("to", to_);
    fields->addRow(picks_);
    fields->addRow(ascending_);

    auto* display_button = new QPushButton("Display", this);
    // As the default button, Display runs when Enter is pressed in a field.
    display_button->setDefault(true);
    auto* print_button = new QPushButton("Print out", this);
    auto* copy_button = new QPushButton("Copy", this);
    auto* exit_button = new QPushButton("Exit", this);
    auto* buttons = new QVBoxLayout;
    buttons->addLayout(fields);
    for (QPushButton* b : {display_button, print_button, copy_button, exit_button}) buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addLayout(buttons);

    connect(display_button, &QPushButton::clicked, this, [this] { display(); });
    connect(print_button, &QPushButton::clicked, this, [this] { print_preview(); });
    connect(copy_button, &QPushButton::clicked, this, [this] { copy_preview(); });
    connect(exit_button, &QPushButton::clicked, this, &QDialog::reject);
}

void EventReportDialog::display() {
    const std::string from_text = from_->text().toStdString(), to_text = to_->text().toStdString();
    const auto from = date_time_field_value(from_text);
    // "to" is parsed only when "from" parsed. Either failure shows the same message and puts focus
    // on "from", even when only "to" is bad.
    const auto to = from ? date_time_field_value(to_text) : std::nullopt;
    if (!from || !to) {
        messenger_.message_box(kErroneousTimeMessage, "Error", MessageIcon::Error, MessageButtons::Ok);
        from_->setFocus();
        return;
    }
    EventReportRequest request;
    // Both ends are truncated to whole seconds before being compared. Equal times pass, so a
    // zero-length interval is allowed.
    request.interval = {std::trunc(calendar_to_time(*from)), std::trunc(calendar_to_time(*to))};
    if (request.interval.to < request.interval.from) {
        messenger_.message_box("The end of the interval ('to') lies before its start ('from')", "Error",
                               MessageIcon::Error, MessageButtons::Ok);
        to_->setFocus();
        return;
    }
    request.with_picks = picks_->isChecked();
    request.ascending = ascending_->isChecked();
    std::vector<ReportEvent> events;
    try {
        events = read_report_events(db_, request);
    } catch (const DbError& e) {
        messenger_.error(std::string("The report could not be made: ") + e.what());
        return;
    }
    // The preview is filled before the page is written, so it stays even when writing the page
    // fails.
    preview_->setPlainText(qt(report_preview(events)));
    page_path_.clear();
    std::string path;
    // The HTML page receives the raw field texts as typed, not the truncated times.
    if (Status s = write_report_page(page_folder_, report_html(events, from_text, to_text, request.with_picks), path);
        !s) {
        messenger_.error("The report page was not written: " + s.message());
        return;
    }
    page_path_ = path;
    // An empty open_page_ just leaves the page written and recorded in page_path_.
    if (open_page_) open_page_(path);
}

void EventReportDialog::copy_preview() {
    preview_->selectAll();
    preview_->copy();
    // The selection made for copying is cleared afterwards, so the preview is left with nothing
    // selected.
    QTextCursor cursor = preview_->textCursor();
    cursor.clearSelection();
    preview_->setTextCursor(cursor);
}

void EventReportDialog::print_preview() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Prints only when the print dialog is accepted; cancelling prints nothing.
    if (dialog.exec() == QDialog::Accepted) preview_->print(&printer);
}

}  // namespace kro
