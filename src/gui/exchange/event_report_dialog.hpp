#pragma once
// "Report": the events of a time interval ("from" and "to", hh:mm:ss
// dd/mm/yyyy) in a fixed-pitch text preview, and as an HTML page, with or
// without their picks, written into a folder under a new unique name and
// handed to `open_page` (the user's browser). "Print out" prints the
// preview, "Copy" puts it on the clipboard.

#include <QCheckBox>
#include <QDialog>
#include <QTextEdit>
#include <functional>
#include <string>

#include "core/time.hpp"
#include "gui/widgets/masked_edit.hpp"

namespace kro {

class Database;
class Messenger;

class EventReportDialog final : public QDialog {
public:
    // `now`: the local clock as epoch fields; "from" starts at the first
    // day of its month, "to" at `now`. `page_folder`: where pages go.
    EventReportDialog(Database& db, Messenger& messenger, std::string page_folder, EpochTime now,
                      std::function<void(const std::string& path)> open_page, QWidget* parent);

    MaskedEdit* from_field() const { return from_; }
    MaskedEdit* to_field() const { return to_; }
    QCheckBox* picks_box() const { return picks_; }
    QCheckBox* ascending_box() const { return ascending_; }
    QTextEdit* preview() const { return preview_; }
    // The page of the last "Display"; empty when none was written.
    const std::string& page_path() const { return page_path_; }

    // "Display": checks both fields, reads the events, fills the preview,
    // writes the page and opens it. A bad field or a database error is
    // shown and ends it; a page that cannot be written is shown too, the
    // preview stays.
    void display();
    void copy_preview();
    void print_preview();

private:
    Database& db_;
    Messenger& messenger_;
    std::string page_folder_;
    std::function<void(const std::string&)> open_page_;
    MaskedEdit* from_;
    MaskedEdit* to_;
    QCheckBox* picks_;
    QCheckBox* ascending_;
    QTextEdit* preview_;
    std::string page_path_;
};

}  // namespace kro
