#pragma once
// The phase-list window: one row per pick of the current event, in 19
// columns, with a state image (included, not included, predicted mark).
// It refills when the picks change and refreshes when the hypocentre or
// the travel-time tables change. A click on the image toggles the pick's
// included flag, a right click edits the editable cells in place, a click
// on a header sorts. Its commands delete, clear, save and load the list
// (.arr files, IMS bulletins, the main database, the CSS 3.0 database). Column widths
// are kept in KRO.INI (Columns Width, PhaseList).

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/observers.hpp"
#include "exchange/ims_bulletin.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

class CommandDispatcher;
class Workstation;

class PhaseListWindow final : public QWidget, public EventObserver {
public:
    // The choices the commands ask of the user; by default the file
    // dialogs and the event pickers. Nothing means cancelled.
    struct EventChoice {
        std::string identifier;
        std::string comment;
        int orid = -1;  // the chosen event's stored orid, -1 when it has none
    };
    struct ExportRequest {
        std::string title;
        std::string filters;  // ";;"-separated, the proposed one first
        std::string proposed_name;
        std::string suffix;   // added when the name has none; empty: none added
    };
    struct Choosers {
        std::function<std::optional<std::string>(bool for_saving)> arr_file;
        std::function<std::optional<EventChoice>()> event;
        std::function<std::optional<int>()> css_orid;
        // A file to export into.
        std::function<std::optional<std::string>(const ExportRequest& request)> export_file;
        // An IMS bulletin to load, and one of its events (its position in
        // the bulletin), asked only when the bulletin holds several.
        std::function<std::optional<std::string>()> ims_file;
        std::function<std::optional<int>(const ImsBulletin& bulletin)> ims_event;
    };

    PhaseListWindow(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent = nullptr);
    ~PhaseListWindow() override;

    // Registers the handlers of the window's commands.
    void register_commands();
    Choosers& choosers() { return choosers_; }
    QTreeWidget* list() const { return list_; }

    // All rows anew, in list order.
    void refill();
    // The texts and images of the rows in place.
    void refresh();
    // The pick of a row; null when it is gone.
    SEISMIC_PHASE* pick_of(int row);
    void toggle_included(int row);
    // Starts editing a cell; false (and a beep) for a column that is not editable.
    bool begin_edit(int row, int column);
    void sort_by(int column);
    // The phase editor on the pick of a row (double click).
    void edit_row(int row);

    void delete_selected();          // 33036
    void clear_list();               // 32783
    void save_file();                // 32715
    void load_file(bool add);        // 32719, 32729
    void save_to_database();         // 32731
    void load_from_database();       // 32732
    // What 32732 does once the event is chosen: the event becomes the
    // current one and its picks are loaded from the main database; a
    // failed load keeps the previous event.
    void load_event_from_database(const EventChoice& choice);
    void load_from_css_database();   // 33200
    void load_ims_bulletin();        // 33194

    void picks_changed(const std::vector<ChannelName>& channels) override;
    void hypocentre_changed() override;
    void travel_times_changed() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PhaseListScope scope();
    void fill_row(QTreeWidgetItem* item, const SEISMIC_PHASE& pick, bool refresh);
    void cell_edited(QTreeWidgetItem* item, int column);
    std::optional<std::string> default_arr_file(bool for_saving);
    enum class SideFormat { ShortList, SummaryProcessing };
    // 33125 and 33161: the picks in a format of another program, into a file
    // the analyst names (proposed "kroout.dat" in the output folder).
    void export_side_format(SideFormat format);
    // 33055: the P and S picks as HYPO71 phase cards.
    void export_hypo71();
    // Writes an export, or says why it could not be written.
    void write_export(const std::string& path, const std::string& text);
    std::optional<std::string> default_export_file(const ExportRequest& request);
    std::optional<EventChoice> default_event();
    std::optional<int> default_css_orid();
    std::optional<std::string> default_ims_file();
    std::optional<int> default_ims_event(const ImsBulletin& bulletin);
    void tell_picks_changed(const std::vector<ChannelName>& channels);

    Workstation& ws_;
    CommandDispatcher& dispatcher_;
    QTreeWidget* list_;
    Choosers choosers_;
    int editing_column_ = -1;
    // Set while the window itself tells of a change it has already shown.
    bool notifying_ = false;
};

}  // namespace kro
